#pragma once

#include <cstdint>

#include "app/main_state.h"
#include "protocol/multiview_codec.h"
#include "protocol/multiview_record.h"

namespace kv {

// A field of the multiviewer record, by its position (mv::...).
inline std::uint8_t& record_field(MainState& state, std::size_t position) {
    return state.m_all_16_view_page_data[position];
}
inline std::uint8_t record_field(const MainState& state, std::size_t position) {
    return state.m_all_16_view_page_data[position];
}

// Window k's (1..16) entry of a per-window array of the record.
inline std::uint8_t& window_field(MainState& state, std::size_t array_at, int window) {
    return state.m_all_16_view_page_data[array_at + static_cast<std::size_t>(window - 1)];
}

inline bool is_window_number(int value) {
    return value >= 1 && value <= mv::kWindows;
}

// Takes one accepted get-all-data reply into the record and the members beside
// it. The window count, the layout and the resolution go through their tables
// (a count the table lacks gives m_cur_window_count 1 and keeps the layout; an
// unknown resolution code keeps the resolution); every other field is stored as
// the unit sent it. The three preview flags follow the on/off fields.
void apply_all_16_view_reply(MainState& state, const AllDataReply& reply);

}  // namespace kv
