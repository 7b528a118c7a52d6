#pragma once

#include <optional>
#include <string_view>

#include "matrix/matrix_page_state.h"
#include "matrix/matrix_view.h"
#include "matrix/route_expectation.h"
#include "session/device_session.h"

namespace kv {

// Pause after a routing text has gone out on the network.
inline constexpr int kMatrixTextPauseMs = 20;

// Sends the text as it is over the switcher's link. True only when the bytes
// were handed to the transport: the datagram left (network), or the open port
// took all of them (serial). A closed port and no usable device send nothing;
// the network link shows "Please choose a device" when nothing is selected.
bool send_matrix_text(DeviceSession& switcher, std::string_view text);

// The three routing commands. Each gives the routes its text asked for once
// the text went out, and nothing when it did not; the page's applied routes,
// the switcher's known routes and the pictures change only then. Whoever takes
// the routes further (a verified take reads them back) starts from what is
// returned.
std::optional<RouteExpectation> send_route_command(MatrixPageState& page, DeviceSession& switcher,
                                                   MatrixView& view);
std::optional<RouteExpectation> send_one_to_all(MatrixPageState& page, DeviceSession& switcher,
                                                MatrixView& view);
std::optional<RouteExpectation> send_one_to_one(MatrixPageState& page, DeviceSession& switcher,
                                                MatrixView& view);

// The function panel's buttons. While locked they do nothing.
std::optional<RouteExpectation> on_one_to_all_click(MatrixPageState& page,
                                                    DeviceSession& switcher, MatrixView& view);
std::optional<RouteExpectation> on_one_to_one_click(MatrixPageState& page,
                                                    DeviceSession& switcher, MatrixView& view);
std::optional<RouteExpectation> on_apply_click(MatrixPageState& page, DeviceSession& switcher,
                                               MatrixView& view);

}  // namespace kv
