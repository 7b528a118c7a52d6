#include "multiview/layout_page.h"

#include "link/device_road.h"
#include "protocol/multiview_codec.h"
#include "multiview/multiview_state.h"
#include "support/trace.h"

namespace kv {
namespace {

// A read-back that has just ended lets the page's own first selection through
// whatever the lock says; it counts once.
bool lock_allows(MainState& state) {
    if (state.m_read_back_done == 1) {
        state.m_read_back_done = 0;
        return true;
    }
    return record_field(state, mv::ventalis_lock_state) == 0;
}

}  // namespace

void enable_windows(const MainState& state, LayoutPageView& view) {
    for (int k = 1; k <= mv::kWindows; ++k) {
        view.enable_window(k, k <= state.m_cur_window_count);
    }
}

bool select_layout(MainState& state, const Services& services, LayoutPageView& view,
                   PreviewScreen& screen, LayoutPageState& page, int layout_number) {
    if (layout_number < 1 || layout_number > mv::kLayouts) {
        return false;
    }
    if (!lock_allows(state)) {
        trace("layout locked \n");
        return false;
    }
    if (layout_number == page.highlighted) {
        return false;
    }
    const bool first = page.highlighted == -1;
    if (!first && !send_layout(state, services, screen, layout_number - 1)) {
        return false;
    }
    if (!first) {
        view.show_layout_button(page.highlighted, false);
    }
    view.show_layout_button(layout_number, true);
    enable_windows(state, view);
    page.highlighted = static_cast<std::int8_t>(layout_number);
    return true;
}

bool send_layout(MainState& state, const Services& services, PreviewScreen& screen,
                 int layout_index) {
    const auto windows = window_count_of_layout(layout_index);
    if (!windows) {
        return false;
    }
    const auto frame = [&](const FrameHeader& h) { return build_set_layout_frame(h, *windows); };
    if (!send_frame_to_selected(state, services, frame)) {
        return false;
    }
    record_field(state, mv::ventalis_mode_type) = static_cast<std::uint8_t>(layout_index);
    refresh_preview_layout(state, screen);
    refresh_preview_umd(state, screen);
    refresh_preview_resolution(state, screen);
    refresh_preview_meter(state, screen);
    state.m_cur_window_count = static_cast<std::int8_t>(*windows);
    return true;
}

bool set_window_source(MainState& state, const Services& services, int window, int entry) {
    if (!is_window_number(window) || entry < 0 || entry >= mv::kWindows) {
        return false;
    }
    const auto source = static_cast<std::uint8_t>(entry + 1);
    const auto frame = [&](const FrameHeader& h) {
        return build_window_source_frame(h, source, static_cast<std::uint8_t>(window));
    };
    if (!send_frame_to_selected(state, services, frame)) {
        return false;
    }
    state.m_cur_window_index = static_cast<std::uint8_t>(window);
    state.m_window_source[static_cast<std::size_t>(window - 1)] = source;
    return true;
}

void refresh_preview_after_read_back(MainState& state, PreviewScreen& screen) {
    refresh_preview_layout(state, screen);
    refresh_preview_meter(state, screen);
    refresh_preview_resolution(state, screen);
    refresh_preview_umd(state, screen);
}

}  // namespace kv
