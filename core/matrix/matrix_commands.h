#pragma once

#include <string_view>

#include "app/main_state.h"
#include "ports/services.h"
#include "matrix/matrix_view.h"

namespace kv {

// Pause after a routing text has gone out on the network.
inline constexpr int kMatrixTextPauseMs = 20;

// Sends the text as it is over the current link. True only when the bytes were
// handed to the transport: the datagram left (network), or the open port took
// all of them (serial). A closed port, no usable device and any other
// connection mode send nothing; the network link shows "Please choose a device"
// when nothing is selected.
bool send_matrix_text(MainState& state, const Services& services, std::string_view text);

// The three routing commands. Each returns whether its text went out; routes are
// recorded in m_matrix_applied / m_matrix_status, and pictures change, only then.
// With takes verified for the device, the routes are then read back and checked
// (verify_take).
bool send_route_command(MainState& state, const Services& services, MatrixView& view);
bool send_one_to_all(MainState& state, const Services& services, MatrixView& view);
bool send_one_to_one(MainState& state, const Services& services, MatrixView& view);

// The function panel's buttons. While locked they do nothing. Each returns
// whether its text went out.
bool on_one_to_all_click(MainState& state, const Services& services, MatrixView& view);
bool on_one_to_one_click(MainState& state, const Services& services, MatrixView& view);
bool on_apply_click(MainState& state, const Services& services, MatrixView& view);

}  // namespace kv
