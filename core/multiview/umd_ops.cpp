#include "multiview/umd_ops.h"

#include <algorithm>

#include "multiview/multiview_state.h"
#include "multiview/unit_settings.h"
#include "protocol/multiview_codec.h"
#include "protocol/multiview_record.h"

namespace kv {
namespace {

bool is_umd_index(int index) {
    return index >= 0 && index < mv::kWindows;
}

// One text frame for window index + 1 to the selected device over the
// connection mode's link. A text the frame refuses (a control character) sends
// nothing.
bool send_text_frame(DeviceSession& unit, int index, std::u16string_view text) {
    const UmdTextBuild built =
        build_umd_text_frame(unit.header(), static_cast<std::uint8_t>(index + 1), text);
    return built.built() && unit.send(built.frame);
}

}  // namespace

bool send_umd_text(DeviceSession& unit, int index) {
    if (!is_umd_index(index)) {
        return false;
    }
    return send_text_frame(unit, index,
                           unit.multiviewer.windows[static_cast<std::size_t>(index)].umd_text);
}

bool confirm_umd_text(DeviceSession& unit, int index, const std::u16string& text) {
    if (!is_umd_index(index)) {
        return false;
    }
    // What the frame carries is what the unit holds afterwards.
    const std::u16string carried = text.substr(0, std::min(text.size(), kUmdTextMaxUnits));
    if (!send_text_frame(unit, index, carried)) {
        return false;
    }
    unit.multiviewer.windows[static_cast<std::size_t>(index)].umd_text = carried;
    return true;
}

bool send_umd_enable(DeviceSession& unit, MultiviewPageState& screen_state, PreviewScreen& screen,
                     bool on) {
    // The unit's state keeps what the unit was told, so a page opened later
    // shows it even before the next read-back.
    if (!set_unit_umd_display(unit, on)) {
        return false;
    }
    screen_state.m_preview_umd_on = on ? 1 : 0;
    refresh_preview_umd(unit.multiviewer, screen_state, screen);
    return true;
}

}  // namespace kv
