#pragma once

#include <optional>
#include <string>

#include "app/main_state.h"
#include "session/serial_link.h"

namespace kv {

// A name for the selected device that stays the same from one run to the next,
// so a per-device setting can be remembered: on the LAN its address, type and
// number ("lan 192.168.1.20 0x82 3"); on the serial line the port and the type
// ("serial /dev/ttyUSB0 0xA1"). None when nothing is selected, or for a serial
// device when no port was ever opened.
std::optional<std::string> selected_device_key(const MainState& state, const SerialLink& port);

// The type byte of the selected device as the page choice reads it: the
// record's in LAN mode, the one the line reported in serial mode; 0 for none.
std::uint8_t selected_device_type(const MainState& state);

}  // namespace kv
