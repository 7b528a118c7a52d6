#pragma once

#include "app/main_state.h"
#include "session/links.h"

namespace kv {

// Sends the set-IP frame built from ip_settings to the selected device, over
// UDP whatever the connection mode. True when the datagram left.
bool change_device_ip(const MainState& state, Links& links);

}  // namespace kv
