#pragma once

#include <cstdint>

#include "multiview/multiview_page_state.h"
#include "protocol/multiview_codec.h"
#include "protocol/multiview_record.h"
#include "state/multiview_unit.h"

namespace kv {

inline bool is_window_number(int value) {
    return value >= 1 && value <= mv::kWindows;
}

// Takes one accepted get-all-data reply into the unit's state. The window
// count, the layout and the resolution go through their tables (a count the
// table lacks gives the window count 1 and keeps the layout; an unknown
// resolution code keeps the resolution); every other field is stored as the
// unit sent it, a UMD slot of impossible length keeping the window's text.
void apply_all_16_view_reply(MultiviewUnit& unit, const AllDataReply& reply);

// The preview's three flags follow the unit's switches, as after a read-back.
void show_preview_flags(const MultiviewUnit& unit, MultiviewPageState& page);

}  // namespace kv
