#include "backup/snapshot.h"

namespace kv::backup {
namespace {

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

bool same_unit_state(const MultiviewSnapshot& a, const MultiviewSnapshot& b) {
    MultiviewSnapshot left = a;
    left.umd_color_channel = b.umd_color_channel;
    left.resolution_color_window = b.resolution_color_window;
    return left == b;
}

}  // namespace kv::backup
