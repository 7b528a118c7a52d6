#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devices/device_record.h"

namespace kv {

// One device the last search listed, with when it answered.
struct RosterEntry {
    std::string entry;  // the device list's text for it, one character per byte
    DeviceRecord record;
    bool on_serial_line = false;
    std::int64_t found_ms = 0;  // when its reply came (the clock's milliseconds)
    // What the watch has seen of it since; both empty until the watch looks.
    std::optional<std::int64_t> last_answer_ms;
    std::optional<std::int64_t> silent_since_ms;  // set while it does not answer
};

// The devices of the last search, in list order.
struct DeviceRoster {
    std::optional<std::int64_t> searched_at_ms;  // start of the last search
    std::vector<RosterEntry> devices;
};

// A new search: the roster starts empty.
void begin_roster(DeviceRoster& roster, std::int64_t now_ms);
// A device listed at `position` (past the end: last), as the list shows it.
void note_found(DeviceRoster& roster, std::string entry, const DeviceRecord& record,
                bool on_serial_line, std::int64_t now_ms, std::size_t position = SIZE_MAX);
// The watch's look at device `index` (out of range: nothing). A device that
// answers is no longer silent; one that stops keeps the moment it stopped.
void note_watch(DeviceRoster& roster, int index, bool answered, std::int64_t now_ms);

// "matrix switcher", "multiviewer", or the type byte as "type 0x5A".
std::string device_kind_text(std::uint8_t device_type);

}  // namespace kv
