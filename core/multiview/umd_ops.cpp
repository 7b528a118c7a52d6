#include "multiview/umd_ops.h"

#include <algorithm>

#include "link/device_road.h"
#include "protocol/multiview_codec.h"
#include "protocol/multiview_record.h"
#include "multiview/multiview_state.h"

namespace kv {
namespace {

bool is_umd_index(int index) {
    return index >= 0 && index < mv::kWindows;
}

// One text frame for window index + 1 to the selected device over the
// connection mode's link.
bool send_text_frame(MainState& state, const Services& services, int index,
                     std::u16string_view text) {
    return send_frame_to_selected(state, services, [&](const FrameHeader& h) {
        return build_umd_text_frame(h, static_cast<std::uint8_t>(index + 1), text);
    });
}

}  // namespace

bool send_umd_text(MainState& state, const Services& services, int index) {
    if (!is_umd_index(index)) {
        return false;
    }
    return send_text_frame(state, services, index,
                           state.m_umd_string[static_cast<std::size_t>(index)]);
}

bool confirm_umd_text(MainState& state, const Services& services, int index,
                      const std::u16string& text) {
    if (!is_umd_index(index)) {
        return false;
    }
    // What the frame carries is what the unit holds afterwards.
    const std::u16string carried = text.substr(0, std::min(text.size(), kUmdTextMaxUnits));
    if (!send_text_frame(state, services, index, carried)) {
        return false;
    }
    state.m_umd_string[static_cast<std::size_t>(index)] = carried;
    return true;
}

bool send_umd_enable(MainState& state, const Services& services, PreviewScreen& screen, bool on) {
    const std::uint8_t value = on ? 1 : 0;
    if (!send_frame_to_selected(state, services, [&](const FrameHeader& h) {
            return build_umd_enable_frame(h, value);
        })) {
        return false;
    }
    // The record keeps what the unit was told, so a page opened later shows it
    // even before the next read-back.
    record_field(state, mv::ventalis_umd_enable) = value;
    state.m_preview_umd_on = value;
    refresh_preview_umd(state, screen);
    return true;
}

}  // namespace kv
