/*
 * Moves a parsed reply into the unit's stored state, and from there the display switches into the
 * page's preview flags. These are two separate steps: applying a reply does not touch the page, so
 * show_preview_flags has to run afterwards for the preview to follow.
 */
#include "multiview/multiview_state.h"

#include "support/trace.h"

namespace kv {
namespace {

// The unit's byte may be any value; 2 becomes 1 here, while the stored switch keeps the 2.
std::int32_t flag(std::uint8_t value) {
    return value != 0 ? 1 : 0;
}

}  // namespace

void apply_all_16_view_reply(MultiviewUnit& unit, const AllDataReply& r) {
    const auto layout = layout_of_window_count(r.window_count);
    // The narrowing cast only meets a count found in the table, or the fallback 1.
    unit.window_count = static_cast<std::int8_t>(layout ? r.window_count : 1);
    if (layout) {
        unit.layout = *layout;
    }
    if (const auto resolution = resolution_of_code(r.resolution_code)) {
        unit.resolution = *resolution;
    }
    unit.umd_display = r.umd_enable;
    unit.audio_meter = r.audio_meter_enable;
    unit.audio_source = r.audio_source;
    unit.resolution_display = r.resolution_enable;
    trace("window count = %d, layout = %d, resolution = %d, umd %d, meter %d, res %d \n",
          r.window_count, unit.layout, unit.resolution, r.umd_enable, r.audio_meter_enable,
          r.resolution_enable);

    // One index serves all the per-window arrays, so slot 0 belongs to window 1.
    for (std::size_t k = 0; k < r.umd_text.size(); ++k) {
        WindowState& window = unit.windows[k];
        // A slot whose length is out of range leaves the window's text alone.
        if (r.umd_text[k]) {
            window.umd_text = *r.umd_text[k];
        }
        // Logs -1 for a slot without usable text, to tell it from an empty text of 0 units.
        trace("umd %d: %d units \n", static_cast<int>(k + 1),
              r.umd_text[k] ? static_cast<int>(r.umd_text[k]->size()) : -1);
        window.source = r.window_source[k];
        window.umd_text_color = r.umd_text_color[k];
        window.umd_back_color = r.umd_back_color[k];
        window.resolution_text_color = r.resolution_text_color[k];
        window.resolution_back_color = r.resolution_back_color[k];
    }
    unit.border = r.border_enable;
    unit.lock = r.lock_state;
}

void show_preview_flags(const MultiviewUnit& unit, MultiviewPageState& page) {
    page.m_preview_umd_on = flag(unit.umd_display);
    page.m_preview_meter_on = flag(unit.audio_meter);
    page.m_preview_resolution_on = flag(unit.resolution_display);
}

}  // namespace kv
