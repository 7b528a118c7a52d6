/*
 * Takes a layout or source choice to the unit first and to the screen second, so the page never
 * shows a choice that was not sent. A layout choice passes the range, lock and repeat checks in
 * that order, then set_unit_layout, then the preview refreshes and the button and window updates.
 */
#include "multiview/layout_page.h"

#include "multiview/multiview_state.h"
#include "multiview/unit_settings.h"
#include "support/trace.h"

namespace kv {
namespace {

// A read-back that has just ended lets the page's own first selection through
// whatever the lock says; it counts once.
bool lock_allows(const MultiviewUnit& unit, MultiviewPageState& screen_state) {
    if (screen_state.m_read_back_done == 1) {
        // Spent before the repeat check and the send, so a selection that goes no further has
        // still used it up.
        screen_state.m_read_back_done = 0;
        return true;
    }
    return unit.lock == 0;
}

}  // namespace

void enable_windows(const MultiviewUnit& unit, LayoutPageView& view) {
    for (int k = 1; k <= mv::kWindows; ++k) {
        view.enable_window(k, k <= unit.window_count);
    }
}

bool select_layout(DeviceSession& unit, MultiviewPageState& screen_state, LayoutPageView& view,
                   PreviewScreen& screen, LayoutPageState& page, int layout_number) {
    if (layout_number < 1 || layout_number > mv::kLayouts) {
        return false;
    }
    if (!lock_allows(unit.multiviewer, screen_state)) {
        trace("layout locked \n");
        return false;
    }
    if (layout_number == page.highlighted) {
        return false;
    }
    // With nothing highlighted there is no old button to clear and nothing is sent: choosing 3
    // here only lights button 3.
    const bool first = page.highlighted == -1;
    if (!first && !send_layout(unit, screen_state, screen, layout_number - 1)) {
        return false;
    }
    if (!first) {
        view.show_layout_button(page.highlighted, false);
    }
    view.show_layout_button(layout_number, true);
    // Reads the unit's window count, so it has to follow the send, which stores the new one.
    enable_windows(unit.multiviewer, view);
    page.highlighted = static_cast<std::int8_t>(layout_number);
    return true;
}

bool send_layout(DeviceSession& unit, MultiviewPageState& screen_state, PreviewScreen& screen,
                 int layout_index) {
    if (!set_unit_layout(unit, layout_index)) {
        return false;
    }
    const MultiviewUnit& state = unit.multiviewer;
    // Must run first: the other three place their boxes inside the windows it rebuilds.
    refresh_preview_layout(state, screen_state, screen);
    refresh_preview_umd(state, screen_state, screen);
    refresh_preview_resolution(state, screen_state, screen);
    refresh_preview_meter(screen_state, screen);
    return true;
}

bool set_window_source(DeviceSession& unit, MultiviewPageState& screen_state, int window,
                       int entry) {
    if (!set_unit_window_source(unit, window, entry)) {
        return false;
    }
    screen_state.m_cur_window_index = static_cast<std::uint8_t>(window);
    return true;
}

}  // namespace kv
