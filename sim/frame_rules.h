#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "protocol/frame.h"
#include "sim/request.h"

namespace kv::sim {

// The marker that ends a device name in a discovery reply: '-', any byte, '-'.
inline constexpr std::uint8_t kNameMarker[3] = {0x2D, 0x00, 0x2D};

// Discovery reply: the device's type and number at bytes 4 and 5, command 0xFF,
// byte 17 = 0, the name bytes from byte 18, then the marker, checksum and end.
Bytes build_discovery_reply(std::uint8_t type, std::uint8_t number, const Bytes& name, Link link);

// A frame's declared length agrees with its size, its checksum holds and it ends
// with 0xAE. Returns why not, or nothing when it is sound.
std::optional<std::string> frame_fault(const Bytes& frame);

// Frames carry the selected record's type and number; the serial line sends
// 00 00 there, which every device takes as its own.
bool addressed_to(const Bytes& frame, std::uint8_t type, std::uint8_t number);

// Number of data bytes (between the command and the checksum).
std::size_t data_count(const Bytes& frame);

}  // namespace kv::sim
