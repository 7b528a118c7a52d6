#pragma once

#include <string>
#include <vector>

#include "app/main_state.h"
#include "session/device_session.h"

namespace kv::presets {

// A multiviewer labels can go to, as the ties dialog lists it.
struct NamedTarget {
    std::string name;
    DeviceTarget target;
};

// The multiviewer on the serial line (always offered: the serial frames carry
// no address) and each multiviewer the last network search listed.
std::vector<NamedTarget> multiviewer_targets(const MainState& state);

// The switcher ties are made for: the selected device when it is a switcher on
// the network, otherwise `current` (empty: any switcher).
std::string switcher_address_for_ties(const MainState& state, const std::string& current);

}  // namespace kv::presets
