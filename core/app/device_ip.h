#pragma once

#include "app/main_state.h"
#include "ports/services.h"

namespace kv {

// Sends the set-IP frame built from ip_settings to the selected device, over
// UDP whatever the connection mode. True when the datagram left.
bool change_device_ip(MainState& state, const Services& services);

}  // namespace kv
