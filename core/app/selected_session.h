#pragma once

#include <optional>

#include "app/main_state.h"
#include "session/device_session.h"

namespace kv {

// The link the connection mode names: the one place m_eState is read as a
// link, so every operation that differs by link asks here; none for a mode that
// names no link.
std::optional<LinkKind> selected_link(const MainState& state);

// The selected device over the link m_eState names (its device none when
// nothing is selected); none for a mode that names no link.
std::optional<DeviceTarget> selected_target(const MainState& state);

// The selected device's session; none for a mode that names no link.
DeviceSession* selected_session(const MainState& state, DeviceSessions& sessions);

// The session a device page works on: the selected device's, or, for a mode
// that names no link (the pages are never opened in one), a session without a
// device on the network, whose commands go nowhere.
DeviceSession& page_session(const MainState& state, DeviceSessions& sessions);

}  // namespace kv
