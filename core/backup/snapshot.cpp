/*
 * Copies a unit's state into plain values that can be compared. A snapshot made with a reply
 * starts from the unit's state and then adds what that state can't express: values outside the
 * tables and labels sent without text. The reported_ functions turn either kind back into one
 * number, so known and unknown values compare alike.
 */
#include "backup/snapshot.h"

namespace kv::backup {
namespace {

// Brings every non-zero value to 1, so two units that are both on compare equal whatever byte each
// holds.
std::uint8_t switch_of(std::uint8_t value) {
    return value != 0 ? 1 : 0;
}

}  // namespace

MatrixSnapshot matrix_snapshot_of(const SwitcherState& switcher) {
    return MatrixSnapshot{switcher.routes};
}

MultiviewSnapshot multiview_snapshot_of(const MultiviewUnit& unit) {
    MultiviewSnapshot s;
    s.layout = unit.layout;
    s.resolution = unit.resolution;
    s.resolution_display = switch_of(unit.resolution_display);
    s.umd_display = switch_of(unit.umd_display);
    s.audio_meter = switch_of(unit.audio_meter);
    s.audio_source = unit.audio_source;
    s.umd_color_channel = unit.umd_color_channel;
    s.resolution_color_window = unit.resolution_color_window;
    s.border = switch_of(unit.border);
    s.lock = switch_of(unit.lock);
    for (std::size_t k = 0; k < s.windows.size(); ++k) {
        const WindowState& from = unit.windows[k];
        WindowSettings& w = s.windows[k];
        w.source = from.source;
        w.umd_text = from.umd_text;
        w.umd_text_color = from.umd_text_color;
        w.umd_back_color = from.umd_back_color;
        w.resolution_text_color = from.resolution_text_color;
        w.resolution_back_color = from.resolution_back_color;
    }
    return s;
}

MultiviewSnapshot multiview_snapshot_of(const MultiviewUnit& unit,
                                        const CompleteAllDataReply& reply) {
    MultiviewSnapshot s = multiview_snapshot_of(unit);
    const AllDataReply& r = reply.fields;
    // A count of 5 is in no layout, so it is kept here as 5, beside a layout index that then means
    // nothing.
    if (!layout_of_window_count(r.window_count)) {
        s.unknown_window_count = r.window_count;
    }
    if (!resolution_of_code(r.resolution_code)) {
        s.unknown_resolution_code = r.resolution_code;
    }
    for (std::size_t k = 0; k < s.windows.size(); ++k) {
        // Without a text in the reply, the one copied from the unit is not what was reported, so
        // it is dropped and the slot's length byte kept instead.
        if (!r.umd_text[k]) {
            s.windows[k].umd_text.clear();
            s.windows[k].umd_text_length = reply.umd_text_length[k];
        }
    }
    return s;
}

int reported_window_count(const MultiviewSnapshot& s) {
    // The unknown count wins over the layout index. Reported counts fit in a byte, so the 1000
    // added to an index outside the table can't collide with one: index 7 gives 1007.
    if (s.unknown_window_count) {
        return *s.unknown_window_count;
    }
    const auto windows = window_count_of_layout(s.layout);
    // An index outside the table is told apart from every count a unit sends.
    return windows ? *windows : 1000 + s.layout;
}

int reported_resolution_code(const MultiviewSnapshot& s) {
    if (s.unknown_resolution_code) {
        return *s.unknown_resolution_code;
    }
    const auto code = code_of_resolution(s.resolution);
    return code ? *code : 1000 + s.resolution;
}

bool same_unit_state(const MultiviewSnapshot& a, const MultiviewSnapshot& b) {
    // Only the two colour page choices are levelled, on a copy, before the full comparison; a
    // field added to the snapshot is therefore compared without a change here.
    MultiviewSnapshot left = a;
    left.umd_color_channel = b.umd_color_channel;
    left.resolution_color_window = b.resolution_color_window;
    return left == b;
}

}  // namespace kv::backup
