#include "app/device_reread.h"

#include "app/device_key.h"
#include "matrix/route_read_back.h"
#include "multiview/multiview_read_back.h"
#include "protocol/commands.h"
#include "verify/verified_take.h"

namespace kv {

DeviceKind selected_device_kind(const MainState& state) {
    const std::uint8_t type = selected_device_type(state);
    if (type == device_type::kMatrix81 || type == device_type::kMatrix82) {
        return DeviceKind::Matrix;
    }
    if (type == device_type::kMultiviewer) {
        return DeviceKind::Multiviewer;
    }
    return DeviceKind::None;
}

bool reread_selected_device(MainState& state, const Services& services, MatrixView& view) {
    switch (selected_device_kind(state)) {
        case DeviceKind::Matrix:
            if (!read_routes(state, services, view)) {
                return false;
            }
            recheck_take(state, view);
            return true;
        case DeviceKind::Multiviewer: {
            // The layout page lets its own first selection through after a
            // read-back of its own; a look of the watch must not open the lock.
            const auto read_back_done = state.m_read_back_done;
            const bool answered = state.m_eState == kModeNetwork
                                      ? get_all_16_view_data_net(state, services)
                                      : get_all_16_view_data_com(
                                            state, services, watch_look::kMultiviewSerialBoundMs);
            state.m_read_back_done = read_back_done;
            return answered;
        }
        case DeviceKind::None:
            break;
    }
    return false;
}

}  // namespace kv
