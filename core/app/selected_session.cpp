#include "app/selected_session.h"

namespace kv {

std::optional<LinkKind> selected_link(const MainState& state) {
    if (state.m_eState == kModeNetwork) {
        return LinkKind::Network;
    }
    if (state.m_eState == kModeSerial) {
        return LinkKind::Serial;
    }
    return std::nullopt;
}

std::optional<DeviceTarget> selected_target(const MainState& state) {
    const auto link = selected_link(state);
    if (!link) {
        return std::nullopt;
    }
    DeviceTarget target;
    target.link = *link;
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
