#pragma once

#include <cstdint>

#include "sim/request.h"
#include "sim/wire_frame.h"

namespace kv::sim {

// The marker that ends a device name in a discovery reply: '-', any byte, '-'.
inline constexpr std::uint8_t kNameMarker[3] = {0x2D, 0x00, 0x2D};

// Discovery reply: the device's type and number at bytes 4 and 5, command 0xFF,
// byte 17 = 0, the name bytes from byte 18, then the marker, checksum and end.
Bytes build_discovery_reply(std::uint8_t type, std::uint8_t number, const Bytes& name, Link link);

// Frames carry the selected record's type and number; the serial line sends
// 00 00 there, which every device takes as its own.
bool addressed_to(const WireFrame& frame, std::uint8_t type, std::uint8_t number);

}  // namespace kv::sim
