#include "app/selected_session.h"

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
    if (const DeviceRecord* device = selected_device(state)) {
        target.device = *device;
    }
    return target;
}

DeviceSession* selected_session(const MainState& state, DeviceSessions& sessions) {
    const auto target = selected_target(state);
    return target ? &sessions.of(*target) : nullptr;
}

DeviceSession& page_session(const MainState& state, DeviceSessions& sessions) {
    DeviceSession* selected = selected_session(state, sessions);
    return selected != nullptr ? *selected : sessions.of(DeviceTarget{});
}

}  // namespace kv
