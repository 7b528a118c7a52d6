#pragma once

#include "app/main_state.h"
#include "matrix/matrix_view.h"
#include "session/serial_link.h"

namespace kv {

// Verified takes are a per-device choice: on for the selected device when its
// key is among the verified ones. Off by default.
bool takes_verified(const MainState& state, const SerialLink& port);
// Turns them on or off for the selected device (nothing selected: nothing
// changes). Turning them off forgets the open routes and takes the marks away.
void set_takes_verified(MainState& state, const SerialLink& port, MatrixView& view, bool on);

}  // namespace kv
