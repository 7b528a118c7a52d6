/*
 * Converts a device's address between text and a fixed 16-byte field, where the zero fill before
 * each write keeps a terminator after at most 15 characters.
 */
#include "devices/device_record.h"

#include <algorithm>

namespace kv {

std::string_view DeviceRecord::address_text() const {
    const auto end = std::find(ip_text.begin(), ip_text.end(), '\0');
    return std::string_view(ip_text.data(), static_cast<std::size_t>(end - ip_text.begin()));
}

void DeviceRecord::set_address_text(std::string_view text) {
    ip_text.fill('\0');
    const std::size_t n = std::min(text.size(), ip_text.size() - 1);
    std::copy_n(text.begin(), n, ip_text.begin());
}

}  // namespace kv
