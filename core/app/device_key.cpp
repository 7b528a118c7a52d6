#include "app/device_key.h"

#include <cstdio>

#include "app/selected_session.h"

namespace kv {

std::optional<std::string> selected_device_key(const MainState& state, const SerialLink& port) {
    const DeviceRecord* device = selected_device(state);
    if (device == nullptr) {
        return std::nullopt;
    }
    char tail[32];
    if (state.m_device_list_source == DeviceListSource::Serial) {
        if (port.port_name().empty()) {
            return std::nullopt;
        }
        std::snprintf(tail, sizeof tail, " 0x%02X", state.m_serial_device_type);
        return "serial " + port.port_name() + tail;
    }
    std::snprintf(tail, sizeof tail, " 0x%02X %u", device->device_type, device->device_number);
    return "lan " + std::string(device->address_text()) + tail;
}

std::uint8_t selected_device_type(const MainState& state) {
    const DeviceRecord* device = selected_device(state);
    if (device == nullptr) {
        return 0;
    }
    const auto link = selected_link(state);
    if (!link) {
        return 0;
    }
    return *link == LinkKind::Serial ? state.m_serial_device_type : device->device_type;
}

}  // namespace kv
