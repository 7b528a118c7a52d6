/*
 * Works out the preview picture: a layout index gives up to 16 window rectangles on the 720 by 480
 * canvas, and each rectangle gives the places of its meter, UMD and resolution boxes. The refresh
 * functions store these results in the page state and ask for a repaint. The box refreshes read
 * the stored windows, not the layout, so stale windows give stale boxes.
 */
#include "multiview/preview.h"

#include <cstddef>
#include <cstdint>

#include "protocol/multiview_record.h"

namespace kv {
namespace {

// Lays `count` equal windows out row by row, `columns` to a row, starting at
// (left, top), numbering them on from `first` (0-based entry index).
void fill_grid(PreviewWindows& windows, int first, int count, int columns, int left, int top,
               int width, int height) {
    for (int i = 0; i < count; ++i) {
        const int entry = first + i;
        // With first 2, four columns, top 240 and windows of 180 by 120, i = 5 fills entry 7:
        // column 1, row 1, so left 180, top 360, number 8.
        windows[static_cast<std::size_t>(entry)] = {
            left + width * (i % columns), top + height * (i / columns), width, height, entry + 1};
    }
}

// Takes the 1-based window number, which must be 1..16 because it is turned into an array index
// unchecked.
void put(PreviewWindows& windows, int number, int left, int top, int width, int height) {
    windows[static_cast<std::size_t>(number - 1)] = {left, top, width, height, number};
}

// Colour fields hold whatever byte the unit sent. An index past the table is
// skipped rather than painted with a guess, so the box keeps its last colour.
void apply_colour(Rgb& rgb, std::uint8_t index) {
    if (index < kColourTable.size()) {
        rgb = kColourTable[index].rgb;
    }
}

}  // namespace

PreviewWindows preview_windows(int layout_index) {
    PreviewWindows w{};
    switch (layout_index) {
        case 0:
            put(w, 1, 0, 0, kPreviewWidth, kPreviewHeight);
            break;
        case 1:
            fill_grid(w, 0, 4, 2, 0, 0, 360, 240);
            break;
        case 2:
            // One large window with five small ones along its right and bottom edges; 480 + 240
            // and 320 + 160 fill the canvas exactly.
            put(w, 1, 0, 0, 480, 320);
            put(w, 2, 480, 0, 240, 160);
            put(w, 3, 480, 160, 240, 160);
            put(w, 4, 0, 320, 240, 160);
            put(w, 5, 240, 320, 240, 160);
            put(w, 6, 480, 320, 240, 160);
            break;
        case 3:
            // Two rows of four in the middle band; the bands above and below stay empty.
            fill_grid(w, 0, 8, 4, 0, 120, 180, 120);
            break;
        case 4:
            fill_grid(w, 0, 9, 3, 0, 0, 240, 160);
            break;
        case 5:
            // Two large windows fill the upper half as entries 0 and 1; the eight small ones below
            // go on from entry 2.
            fill_grid(w, 0, 2, 2, 0, 0, 360, 240);
            fill_grid(w, 2, 8, 4, 0, 240, 180, 120);
            break;
        case 6:
            fill_grid(w, 0, 16, 4, 0, 0, 180, 120);
            break;
        default:
            break;
    }
    return w;
}

// A 360 by 240 window at the origin gives left 36, top 144, width 36, height 60.
PreviewRect meter_box(const PreviewWindow& window) {
    const int w = window.width;
    const int h = window.height;
    return {window.left + w / 10, window.top + (3 * h) / 5, w / 10, h / 4};
}

PreviewRect umd_box(const PreviewWindow& window) {
    const int w = window.width;
    const int h = window.height;
    // Multiplying before dividing keeps precision: for width 180 the offset is 540 / 8 = 67, where
    // 180 / 8 * 3 would give 66.
    return {window.left + (3 * w) / 8, window.top + (4 * h) / 5, w / 4, h / 10};
}

// A 240 by 160 window at the origin gives left 192, top 16, width 40, height 16, which ends at
// 232, inside the right edge.
PreviewRect resolution_box(const PreviewWindow& window) {
    const int w = window.width;
    const int h = window.height;
    return {window.left + (4 * w) / 5, window.top + h / 10, w / 6, h / 10};
}

void refresh_preview_layout(const MultiviewUnit& unit, MultiviewPageState& page,
                            PreviewScreen& screen) {
    // Replaces all 16 entries, so windows left from a larger layout become zero.
    page.m_preview_window = preview_windows(unit.layout);
    screen.repaint_preview();
}

void refresh_preview_meter(MultiviewPageState& page, PreviewScreen& screen) {
    // Runs over unused entries too: a zero window yields a zero box, which clears what an earlier
    // layout left there.
    for (std::size_t k = 0; k < page.m_preview_window.size(); ++k) {
        page.m_preview_meter[k] = meter_box(page.m_preview_window[k]);
    }
    screen.repaint_preview();
}

void refresh_preview_umd(const MultiviewUnit& unit, MultiviewPageState& page,
                         PreviewScreen& screen) {
    for (std::size_t k = 0; k < page.m_preview_window.size(); ++k) {
        page.m_preview_umd[k] = umd_box(page.m_preview_window[k]);
        apply_colour(page.m_preview_umd_rgb[k], unit.windows[k].umd_back_color);
    }
    screen.repaint_preview();
}

void refresh_preview_resolution(const MultiviewUnit& unit, MultiviewPageState& page,
                                PreviewScreen& screen) {
    for (std::size_t k = 0; k < page.m_preview_window.size(); ++k) {
        page.m_preview_resolution[k] = resolution_box(page.m_preview_window[k]);
        apply_colour(page.m_preview_resolution_rgb[k], unit.windows[k].resolution_back_color);
    }
    screen.repaint_preview();
}

void refresh_preview_after_read_back(const MultiviewUnit& unit, MultiviewPageState& page,
                                     PreviewScreen& screen) {
    // Has to come first, since the three refreshes after it read the windows it stores. Each of
    // the four asks for its own repaint.
    refresh_preview_layout(unit, page, screen);
    refresh_preview_meter(page, screen);
    refresh_preview_resolution(unit, page, screen);
    refresh_preview_umd(unit, page, screen);
}

}  // namespace kv
