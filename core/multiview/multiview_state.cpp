/*
 * Writes a parsed get-all-data reply into the main state. Codes the unit uses are turned into
 * table indexes, on/off bytes go raw into the record and as 0 or 1 into the preview flags, and
 * per-window arrays are copied whole. Values the tables do not know, and texts the reply does not
 * carry, leave the stored ones in place, except that the window count falls back to 1.
 */
#include "multiview/multiview_state.h"

#include <algorithm>

#include "support/trace.h"

namespace kv {
namespace {

// Copies 16 bytes without a bounds check, so array_at must be the start of one of the record's
// per-window arrays.
void copy_windows(MainState& state, std::size_t array_at, const WindowBytes& bytes) {
    std::copy(bytes.begin(), bytes.end(),
              state.m_all_16_view_page_data.begin() + static_cast<std::ptrdiff_t>(array_at));
}

// Any nonzero byte counts as on: 5 becomes 1 here, while the record keeps the 5.
std::int32_t flag(std::uint8_t value) {
    return value != 0 ? 1 : 0;
}

}  // namespace

void apply_all_16_view_reply(MainState& state, const AllDataReply& r) {
    // A count of 9 gives index 4 and is kept as the window count. A count of 5 is in no layout, so
    // the window count becomes 1 and the record keeps its previous layout index.
    const auto layout = layout_of_window_count(r.window_count);
    state.m_cur_window_count = static_cast<std::int8_t>(layout ? r.window_count : 1);
    if (layout) {
        record_field(state, mv::ventalis_mode_type) = *layout;
    }
    // Code 9 is stored as index 2; an unknown code keeps the earlier resolution.
    if (const auto resolution = resolution_of_code(r.resolution_code)) {
        record_field(state, mv::ventalis_resolution_type) = *resolution;
    }
    record_field(state, mv::ventalis_umd_enable) = r.umd_enable;
    state.m_preview_umd_on = flag(r.umd_enable);
    record_field(state, mv::ventalis_audio_meter_enable) = r.audio_meter_enable;
    state.m_preview_meter_on = flag(r.audio_meter_enable);
    record_field(state, mv::ventalis_audio_source_channel) = r.audio_source;
    record_field(state, mv::ventalis_resolution_enable) = r.resolution_enable;
    state.m_preview_resolution_on = flag(r.resolution_enable);
    trace("window count = %d, layout = %d, resolution = %d, umd %d, meter %d, res %d \n",
          r.window_count, record_field(state, mv::ventalis_mode_type),
          record_field(state, mv::ventalis_resolution_type), r.umd_enable, r.audio_meter_enable,
          r.resolution_enable);

    for (std::size_t k = 0; k < r.umd_text.size(); ++k) {
        // A slot whose length is out of range leaves the window's text alone.
        if (r.umd_text[k]) {
            state.m_umd_string[k] = *r.umd_text[k];
        }
        trace("umd %d: %d units \n", static_cast<int>(k + 1),
              r.umd_text[k] ? static_cast<int>(r.umd_text[k]->size()) : -1);
    }
    // The sources have their own array in the state and no place in the record, hence no
    // copy_windows here.
    std::copy(r.window_source.begin(), r.window_source.end(), state.m_window_source.begin());
    record_field(state, mv::ventalis_border_enable) = r.border_enable;
    // lock_allows on the layout page reads this field to refuse later selections.
    record_field(state, mv::ventalis_lock_state) = r.lock_state;
    copy_windows(state, mv::ventalis_umd_text_color, r.umd_text_color);
    copy_windows(state, mv::ventalis_umd_back_color, r.umd_back_color);
    copy_windows(state, mv::ventalis_resolution_text_color, r.resolution_text_color);
    copy_windows(state, mv::ventalis_resolution_back_color, r.resolution_back_color);
}

}  // namespace kv
