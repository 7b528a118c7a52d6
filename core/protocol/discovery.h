#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/frame.h"

namespace kv {

// The discovery request: to every switcher (type 0x81, number 0xFF), no data.
Bytes build_discovery_request(std::uint8_t link_flag);

// Device names in one discovery reply of `length` bytes starting at `frame`.
// A name runs from byte 18 up to a '-' x '-' marker; every marker gives one
// name, each counted from byte 18. Only markers wholly inside the data field
// count, so a checksum byte can never look like one.
std::vector<std::string> discovery_names(const std::uint8_t* frame, std::size_t length);

// A serial reply is one device: its name runs from byte 18 to its last marker.
// Empty when the reply holds no marker.
std::optional<std::string> serial_discovery_name(const std::uint8_t* frame, std::size_t length);

}  // namespace kv
