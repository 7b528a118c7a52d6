#pragma once

#include "app/main_state.h"
#include "matrix/matrix_view.h"
#include "ports/services.h"
#include "session/device_session.h"

namespace kv {

namespace watch_look {
// A unit's whole state is 669 bytes: under a second even at 9600 baud.
inline constexpr int kMultiviewSerialBoundMs = 1500;
}  // namespace watch_look

// The page a device's type opens.
enum class DeviceKind : std::uint8_t { None, Matrix, Multiviewer };
DeviceKind selected_device_kind(const MainState& state);

// The watch's look at the selected device, over the connection mode's link: the
// route read-back for a switcher (its status row follows, and the routes still
// open of verified takes are checked again), get-all-data for a multiviewer (its
// session's state follows; the caller repaints). True when the device answered.
// Nothing is sent for no device, another type, or a closed serial port.
bool reread_selected_device(MainState& state, DeviceSessions& sessions, MatrixView& view);

}  // namespace kv
