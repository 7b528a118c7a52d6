#pragma once

#include "app/main_state.h"
#include "session/device_session.h"

namespace kv {

// What a multiviewer read-back that ended means for the window's record: a
// reply taken shows in the preview's three flags, and on the serial line the
// device's type is the one its frame carried. The layout page's own read-back
// (`by_the_page`) also lets the page's next selection pass the unit's lock,
// whenever it counts as one (read_back_counts); a look of the watch does not.
void note_multiview_read_back(MainState& state, const DeviceSession& unit, AskOutcome outcome,
                              bool by_the_page);

}  // namespace kv
