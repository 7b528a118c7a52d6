#include "health/device_roster.h"

#include <algorithm>
#include <cstdio>

#include "protocol/commands.h"

namespace kv {

void begin_roster(DeviceRoster& roster, std::int64_t now_ms) {
    roster.searched_at_ms = now_ms;
    // Clearing makes earlier indexes meaningless until the new search has filled the list again.
    roster.devices.clear();
}

void note_found(DeviceRoster& roster, std::string entry, const DeviceRecord& record,
                bool on_serial_line, std::int64_t now_ms, std::size_t position) {
    RosterEntry found;
    found.entry = std::move(entry);
    found.record = record;
    found.on_serial_line = on_serial_line;
    found.found_ms = now_ms;
    const std::size_t at = std::min(position, roster.devices.size());
    roster.devices.insert(roster.devices.begin() + static_cast<std::ptrdiff_t>(at),
                          std::move(found));
}

void note_watch(DeviceRoster& roster, int index, bool answered, std::int64_t now_ms) {
    if (index < 0 || static_cast<std::size_t>(index) >= roster.devices.size()) {
        return;
    }
    RosterEntry& device = roster.devices[static_cast<std::size_t>(index)];
    if (answered) {
        device.last_answer_ms = now_ms;
        device.silent_since_ms.reset();
    } else if (!device.silent_since_ms) {
        // Set once per silence: reports at 5000 and then 7000 leave 5000 standing, until an answer
        // resets it.
        device.silent_since_ms = now_ms;
    }
}

std::string device_kind_text(std::uint8_t device_type) {
    if (device_type == device_type::kMatrix81 || device_type == device_type::kMatrix82) {
        return "matrix switcher";
    }
    if (device_type == device_type::kMultiviewer) {
        return "multiviewer";
    }
    char text[16];
    std::snprintf(text, sizeof text, "type 0x%02X", device_type);
    return text;
}

}  // namespace kv
