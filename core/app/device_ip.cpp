#include "app/device_ip.h"

#include "link/device_road.h"

namespace kv {

bool change_device_ip(MainState& state, const Services& services) {
    // The set-IP frame always goes over the network, whatever the mode.
    DeviceTarget target;
    target.link = LinkKind::Network;
    if (const DeviceRecord* device = selected_device(state)) {
        target.device = *device;
    }
    std::array<std::uint8_t, frame::kSetIpLength> frame{};
    build_set_ip_frame(frame, state.ip_settings, target.device ? target.device->device_type : 0,
                       target.device ? target.device->device_number : 0);
    return send_command(state, services, target, frame.data(), frame.size(), kFramePauseMs);
}

}  // namespace kv
