#include "app/device_reread.h"

#include "app/device_key.h"
#include "app/selected_session.h"
#include "matrix/matrix_rules.h"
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

bool reread_selected_device(MainState& state, DeviceSessions& sessions, MatrixView& view) {
    DeviceSession* session = selected_session(state, sessions);
    if (session == nullptr) {
        return false;
    }
    switch (selected_device_kind(state)) {
        case DeviceKind::Matrix: {
            const auto read = read_routes(*session);
            if (read) {
                refresh_status_images(session->switcher.routes, view);
            }
            if (read != AskOutcome::Taken) {
                return false;
            }
            recheck_take(state.m_extras.take, session->switcher.routes, view);
            return true;
        }
        case DeviceKind::Multiviewer:
            // A look of the watch leaves the layout page's memory alone: it must
            // not open the lock for the page's next selection.
            return read_back_multiview(*session, watch_look::kMultiviewSerialBoundMs) ==
                   AskOutcome::Taken;
        case DeviceKind::None:
            break;
    }
    return false;
}

}  // namespace kv
