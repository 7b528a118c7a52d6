#pragma once

#include <set>
#include <string>

#include "health/device_roster.h"
#include "health/device_watch.h"
#include "verify/take_check.h"

namespace kv {

// The operator's choices for the panel's additions; all off by default, and
// none of them changes a screen or sends a byte until turned on.
struct PanelOptions {
    // The network search lists multiviewers (type 0xA1) beside the switchers.
    bool lan_multiviewers = false;
    // Devices (by device key) whose routing commands are read back and checked.
    std::set<std::string> verified_devices;

    friend bool operator==(const PanelOptions&, const PanelOptions&) = default;
};

// What the additions know beside the panel's own state: the options, the
// verified takes of the open page, the devices of the last search with when
// they answered, and the watch.
struct PanelExtras {
    PanelOptions options;
    TakeVerification take;
    DeviceRoster roster;
    DeviceWatch watch;
};

}  // namespace kv
