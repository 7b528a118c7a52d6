/*
 * Turns a refused take into a traffic log line, asking for the log window at each event and
 * dropping the event when there is none.
 */
#include "traffic/refused_takes_log.h"

#include "app/selected_session.h"
#include "traffic/traffic_window.h"

namespace kv::ui {

void RefusedTakesLog::take_refused(const RefusedTake& refused) {
    TrafficWindow* log = log_ ? log_() : nullptr;
    if (log == nullptr) {
        return;
    }
    const auto target = selected_target(state_);
    const bool serial = target && target->link == LinkKind::Serial;
    // Stays empty when the link is not serial and no device is selected.
    std::string peer;
    if (serial) {
        peer = port_.port_name();
    } else if (const DeviceRecord* device = selected_device(state_)) {
        peer = std::string(device->address_text());
    }
    log->note_refused_take(refused, serial ? traffic::Link::Serial : traffic::Link::Udp, peer);
}

}  // namespace kv::ui
