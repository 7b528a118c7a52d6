#pragma once

#include <cstdint>

#include "multiview/multiview_page_state.h"
#include "multiview/preview.h"
#include "session/device_session.h"

namespace kv {

// The layout page's controls as its operations change them. The page binds it
// to its buttons and lists; tests record it.
class LayoutPageView {
public:
    virtual ~LayoutPageView() = default;
    // Layout button 1..7 in its normal or selected picture.
    virtual void show_layout_button(int layout_number, bool selected) = 0;
    // The WIN label and source list of window 1..16.
    virtual void enable_window(int window, bool enabled) = 0;
};

// The page's own memory: the highlighted layout button, 1..7, or -1 before the
// page's first selection.
struct LayoutPageState {
    std::int8_t highlighted = -1;
};

// Layout number 1..7 (button order) of layout index 0..6, and back.
inline int layout_number_of_index(int layout_index) {
    return layout_index + 1;
}

// The layout selection. The lock refuses it unless a read-back has just ended
// (the page's own first selection); a refused or repeated selection changes
// nothing at all. The page's first selection only highlights and enables; a
// later one sends the layout first, and changes the page, the unit's state and the
// preview only once the frame went out. Returns whether anything changed.
bool select_layout(DeviceSession& unit, MultiviewPageState& screen_state, LayoutPageView& view,
                   PreviewScreen& screen, LayoutPageState& page, int layout_number);

// Sends the layout of index 0..6; once it went out, stores it and its window
// count and refreshes the preview (layout, UMD, resolution, meter). Returns
// whether it went out; an index outside the table sends nothing.
bool send_layout(DeviceSession& unit, MultiviewPageState& screen_state, PreviewScreen& screen,
                 int layout_index);

// The source list of window 1..16 took entry 0..15: sends source entry + 1 for
// the window and, once it went out, stores it. Returns whether it went out;
// numbers outside those ranges send nothing.
bool set_window_source(DeviceSession& unit, MultiviewPageState& screen_state, int window,
                       int entry);

// Enables the WIN label and list of every window up to the unit's window count
// and disables the rest.
void enable_windows(const MultiviewUnit& unit, LayoutPageView& view);

}  // namespace kv
