/*
 * A timer call makes at most one look: once one is due and a device is selected, the probe asks
 * it. The answer goes to the watch first and the roster second, because the roster entry takes its
 * times from the watch.
 */
#include "app/watch_tick.h"

#include "app/device_key.h"
#include "app/selected_session.h"
#include "support/trace.h"

namespace kv {
namespace {

void note_in_roster(MainState& state, bool answered) {
    const DeviceWatch& watch = state.m_extras.watch;
    if (answered) {
        note_watch(state.m_extras.roster, state.m_device_index, true,
                   watch.last_answer_ms().value_or(0));
    } else if (const auto since = watch.silent_since_ms()) {
        // Silence is dated from its start, not from this look.
        note_watch(state.m_extras.roster, state.m_device_index, false, *since);
    }
}

}  // namespace

WatchTick watch_tick(MainState& state, Links& links, WatchProbe& probe) {
    const Services& services = links.udp.services();
    SerialLink& port = links.serial.port();
    WatchTick tick;
    DeviceWatch& watch = state.m_extras.watch;
    if (!watch.due(services.clock->now_ms())) {
        return tick;
    }
    const auto key = selected_device_key(state, port);
    if (!key) {
        watch.skip(services.clock->now_ms());
        return tick;
    }
    watch.follow(*key);
    tick.looked = true;
    if (selected_link(state) == LinkKind::Serial && !port.is_open()) {
        // Only a lost port is reopened; one the operator closed stays closed, and answered remains
        // false.
        if (port.was_lost() && port.reopen()) {
            trace("serial port back: %s \n", port.port_name().c_str());
            tick.reopened = true;
            tick.answered = probe.read_page_back();
        }
    } else {
        tick.answered = probe.look();
    }
    tick.change = watch.note_look(tick.answered, services.clock->now_ms());
    note_in_roster(state, tick.answered);
    return tick;
}

}  // namespace kv
