/*
 * Copies the panel's knowledge of a unit out of MainState into plain values that can be compared
 * and kept. Scalars and colours come from the record by field offset, while window sources and UMD
 * texts come from their own arrays. No device is asked, so a snapshot is only as fresh as the
 * state it is taken from.
 */
#include "backup/snapshot.h"

#include "multiview/multiview_state.h"

namespace kv::backup {
namespace {

// Reducing switches to 0 or 1 lets snapshots be compared with ==; a record holding 2 and one
// holding 1 both mean on.
std::uint8_t switch_of(std::uint8_t value) {
    return value != 0 ? 1 : 0;
}

// Per-window fields lie in the record as consecutive bytes: window 3 has index 2 and is read at
// array_at + 2.
std::uint8_t window_byte(const MainState& state, std::size_t array_at, std::size_t index) {
    return record_field(state, array_at + index);
}

}  // namespace

MatrixSnapshot matrix_snapshot_of(const MainState& state) {
    return MatrixSnapshot{state.m_matrix_status};
}

MultiviewSnapshot multiview_snapshot_of(const MainState& state) {
    MultiviewSnapshot s;
    s.layout = record_field(state, mv::ventalis_mode_type);
    s.resolution = record_field(state, mv::ventalis_resolution_type);
    s.resolution_display = switch_of(record_field(state, mv::ventalis_resolution_enable));
    s.umd_display = switch_of(record_field(state, mv::ventalis_umd_enable));
    s.audio_meter = switch_of(record_field(state, mv::ventalis_audio_meter_enable));
    s.audio_source = record_field(state, mv::ventalis_audio_source_channel);
    s.umd_color_channel = record_field(state, mv::ventalis_umd_color_channel);
    s.resolution_color_window = record_field(state, mv::ventalis_resolution_color_window);
    s.border = switch_of(record_field(state, mv::ventalis_border_enable));
    s.lock = switch_of(record_field(state, mv::ventalis_lock_state));
    for (std::size_t k = 0; k < s.windows.size(); ++k) {
        WindowSettings& w = s.windows[k];
        w.source = state.m_window_source[k];
        w.umd_text = state.m_umd_string[k];
        w.umd_text_color = window_byte(state, mv::ventalis_umd_text_color, k);
        w.umd_back_color = window_byte(state, mv::ventalis_umd_back_color, k);
        w.resolution_text_color = window_byte(state, mv::ventalis_resolution_text_color, k);
        w.resolution_back_color = window_byte(state, mv::ventalis_resolution_back_color, k);
    }
    return s;
}

bool same_unit_state(const MultiviewSnapshot& a, const MultiviewSnapshot& b) {
    // The two page choices are made equal in a copy, then everything is compared. Snapshots that
    // differ only in umd_color_channel, say 1 and 5, thus count as the same, and a field added to
    // MultiviewSnapshot is compared without a change here.
    MultiviewSnapshot left = a;
    left.umd_color_channel = b.umd_color_channel;
    left.resolution_color_window = b.resolution_color_window;
    return left == b;
}

}  // namespace kv::backup
