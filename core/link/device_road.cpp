/*
 * Finds the device and link a command should use, and sends it there. The selected-device helpers
 * build a DeviceTarget from the main state and end in send_command, which alone chooses between
 * socket and serial port. The frame header comes from the same target, so the addressed device and
 * the header bytes agree.
 */
#include "link/device_road.h"

#include "link/udp_link.h"
#include "protocol/commands.h"

namespace kv {

std::optional<DeviceTarget> selected_target(const MainState& state) {
    DeviceTarget target;
    if (state.m_eState == kModeNetwork) {
        target.link = LinkKind::Network;
    } else if (state.m_eState == kModeSerial) {
        target.link = LinkKind::Serial;
    } else {
        return std::nullopt;
    }
    // A missing selection still gives a target, with the device left empty; only an unknown mode
    // gives none.
    if (const DeviceRecord* device = selected_device(state)) {
        target.device = *device;
    }
    return target;
}

std::uint8_t link_flag_of(LinkKind link) {
    return link == LinkKind::Network ? link_flag::kNetwork : link_flag::kSerial;
}

FrameHeader frame_header(const DeviceTarget& target) {
    FrameHeader header;
    if (target.device) {
        header.device_type = target.device->device_type;
        header.device_number = target.device->device_number;
    }
    header.link_flag = link_flag_of(target.link);
    return header;
}

bool send_command(MainState& state, const Services& services, const DeviceTarget& target,
                  const std::uint8_t* bytes, std::size_t count, int pause_ms) {
    if (bytes == nullptr || count == 0) {
        return false;
    }
    if (target.link == LinkKind::Network) {
        const DeviceRecord* device = target.device ? &*target.device : nullptr;
        return send_to_device(state, services, device, bytes, count, pause_ms);
    }
    if (!state.m_comm.is_open()) {
        // The serial way looks neither at target.device nor at pause_ms, so a command without a
        // selected device can still go out here.
        return false;
    }
    // A partial write counts as failure: 12 of 13 bytes written returns false, although those 12
    // may already be on the line.
    return state.m_comm.write_bytes(bytes, count) == static_cast<long long>(count);
}

bool send_command(MainState& state, const Services& services, const DeviceTarget& target,
                  const Bytes& bytes, int pause_ms) {
    return send_command(state, services, target, bytes.data(), bytes.size(), pause_ms);
}

bool send_to_selected(MainState& state, const Services& services, const std::uint8_t* bytes,
                      std::size_t count, int pause_ms) {
    const auto target = selected_target(state);
    return target && send_command(state, services, *target, bytes, count, pause_ms);
}

bool send_frame_to_selected(MainState& state, const Services& services,
                            const std::function<Bytes(const FrameHeader&)>& build) {
    const auto target = selected_target(state);
    // build is called only when there is a target, and the send uses the default 10 ms pause.
    return target && send_command(state, services, *target, build(frame_header(*target)));
}

}  // namespace kv
