#include "app/device_ip.h"

#include <array>

#include "session/device_session.h"

namespace kv {

bool change_device_ip(const MainState& state, Links& links) {
    // The set-IP frame always goes over the network, whatever the mode.
    const DeviceRecord* device = selected_device(state);
    std::array<std::uint8_t, frame::kSetIpLength> frame{};
    build_set_ip_frame(frame, state.ip_settings, device ? device->device_type : 0,
                       device ? device->device_number : 0);
    return links.udp.send_to_device(device, frame.data(), frame.size(), kFramePauseMs);
}

}  // namespace kv
