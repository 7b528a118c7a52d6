#pragma once

#include <string>

#include "app/main_state.h"

namespace kv {

// Where the operator's set-up of the selected switcher (its input names, the
// label ties) is kept from run to run. By the switcher's name and number when
// exactly one switcher of the last search has them ("name:MATRIX number:3"),
// so a unit keeps its set-up when its address changes; otherwise by its
// address ("address:192.168.1.50"), since units from the factory share a name
// and number. `list_entry` is the device list's text for it ("MATRIX_192.168.1.50",
// or the name alone on the serial line), which is where set-ups used to be kept.
// Empty when no switcher is selected.
std::string switcher_setup_key(const MainState& state, const std::string& list_entry);

}  // namespace kv
