#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kv {

inline constexpr std::size_t kSerialRxCapacity = 1024;
using SerialRxBuffer = std::array<std::uint8_t, kSerialRxCapacity>;

// Appends received bytes to the reply accumulation buffer. When they do not fit,
// room is made without ever writing past the buffer, keeping a reply that is
// still arriving.
void append_serial_rx(SerialRxBuffer& buffer, std::uint32_t& count, const std::uint8_t* bytes,
                      std::size_t n);

}  // namespace kv
