#pragma once

#include <array>

#include "multiview/multiview_page_state.h"
#include "state/multiview_unit.h"

namespace kv {

// The preview's canvas: a picture of the multiviewer's screen at this size,
// whatever the unit's real output resolution.
inline constexpr int kPreviewWidth = 720;
inline constexpr int kPreviewHeight = 480;

// Where the preview is shown asks for a repaint of it. The multiviewer page
// implements it; tests count the requests.
class PreviewScreen {
public:
    virtual ~PreviewScreen() = default;
    virtual void repaint_preview() = 0;
};

using PreviewWindows = std::array<PreviewWindow, 16>;

// ---- Geometry (pure) ---------------------------------------------------------

// The windows of layout index 0..6, each with its number; the entries past the
// layout's window count, and every entry of an index outside 0..6, are zero.
PreviewWindows preview_windows(int layout_index);

// The boxes inside a window rectangle (integer division, truncating).
PreviewRect meter_box(const PreviewWindow& window);
PreviewRect umd_box(const PreviewWindow& window);
PreviewRect resolution_box(const PreviewWindow& window);

// ---- Refreshes ---------------------------------------------------------------
// Each rebuilds its part of the page's preview from the unit's state and ends by
// asking `screen` for a repaint. The three box refreshes read m_preview_window,
// so the layout refresh runs first whenever the layout changed.

// m_preview_window from the unit's layout.
void refresh_preview_layout(const MultiviewUnit& unit, MultiviewPageState& page,
                            PreviewScreen& screen);
// m_preview_meter from m_preview_window.
void refresh_preview_meter(MultiviewPageState& page, PreviewScreen& screen);
// m_preview_umd from m_preview_window, m_preview_umd_rgb from the UMD background
// colours; a colour index over 15 leaves that box's colour as it was.
void refresh_preview_umd(const MultiviewUnit& unit, MultiviewPageState& page,
                         PreviewScreen& screen);
// m_preview_resolution and m_preview_resolution_rgb, likewise.
void refresh_preview_resolution(const MultiviewUnit& unit, MultiviewPageState& page,
                                PreviewScreen& screen);
// After a read-back: layout, meter, resolution, UMD.
void refresh_preview_after_read_back(const MultiviewUnit& unit, MultiviewPageState& page,
                                     PreviewScreen& screen);

}  // namespace kv
