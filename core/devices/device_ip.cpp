/*
 * Builds the set-IP frame from the IP settings and the selected device's type and number, both 0
 * when none is selected, and passes it to send_to_device.
 */
#include "devices/device_ip.h"

#include "link/udp_link.h"

namespace kv {

bool change_device_ip(MainState& state, const Services& services) {
    const DeviceRecord* device = selected_device(state);
    std::array<std::uint8_t, frame::kSetIpLength> frame{};
    build_set_ip_frame(frame, state.ip_settings, device ? device->device_type : 0,
                       device ? device->device_number : 0);
    return send_to_device(state, services, frame.data(), frame.size(), 10);
}

}  // namespace kv
