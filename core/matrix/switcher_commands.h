#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "matrix/route_expectation.h"
#include "session/device_session.h"
#include "state/switcher_state.h"

namespace kv {

// Pause after a routing text has gone out on the network.
inline constexpr int kMatrixTextPauseMs = 20;

// The switcher's routing commands with nothing drawn. Each sends its routing
// text over the switcher's session and, only once it went out, records the
// routes it asked for in session.switcher.routes and returns them; nothing
// when it did not go out. The matrix page adds its keys on top of these; the
// command line uses them as they are.

// Sends the text as it is. True only when the bytes were handed to the
// transport: the datagram left (network), or the open port took all of them
// (serial). A closed port and no usable device send nothing; the network link
// shows "Please choose a device" when nothing is selected.
bool send_matrix_text(DeviceSession& switcher, std::string_view text);

// "3V1,4,8.": the outputs whose element of `taking` is `input` take it.
std::optional<RouteExpectation> route_outputs(DeviceSession& switcher, std::uint8_t input,
                                              const MatrixRow& taking);
// "3All.": every output takes the input.
std::optional<RouteExpectation> route_to_all(DeviceSession& switcher, std::uint8_t input);
// "All#.": output n takes input n.
std::optional<RouteExpectation> route_one_to_one(DeviceSession& switcher);

}  // namespace kv
