#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

// One found device: its address as dotted text (NUL-terminated, zero-filled),
// and the number and type bytes of its discovery reply.
struct DeviceRecord {
    std::array<char, 16> ip_text{};
    std::uint8_t device_number = 0;
    std::uint8_t device_type = 0;

    // The address text up to its terminator; never reads past the 16 bytes.
    std::string_view address_text() const;
    // Writes at most 15 characters and clears the rest.
    void set_address_text(std::string_view text);
};

static_assert(sizeof(DeviceRecord) == 18, "a device record is 18 bytes");

inline constexpr std::size_t kDeviceListCapacity = 128;
using DeviceList = std::array<DeviceRecord, kDeviceListCapacity>;

}  // namespace kv
