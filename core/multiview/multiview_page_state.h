#pragma once

#include <array>
#include <cstdint>

namespace kv {

// Preview rectangles are left, top, width, height in canvas pixels.
struct PreviewRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    friend bool operator==(const PreviewRect&, const PreviewRect&) = default;
};

struct PreviewWindow {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t number = 0;

    friend bool operator==(const PreviewWindow&, const PreviewWindow&) = default;
};

using Rgb = std::array<std::uint8_t, 3>;

// What the multiviewer's page keeps beside the unit's own state: the drawn
// preview (the windows of the layout, the boxes in them, their colours, which
// boxes show), the window the layout page last gave a source, and whether a
// read-back has just ended (it lets the layout page's own first selection pass
// the unit's lock). Screen state: the unit neither reports nor receives it.
struct MultiviewPageState {
    PreviewRect m_preview_rect;  // the canvas's rectangle on the screen
    std::array<PreviewWindow, 16> m_preview_window{};
    std::array<PreviewRect, 16> m_preview_meter{};
    std::int32_t m_preview_meter_on = 0;
    std::array<PreviewRect, 16> m_preview_umd{};
    std::int32_t m_preview_umd_on = 0;
    std::array<PreviewRect, 16> m_preview_resolution{};
    std::int32_t m_preview_resolution_on = 0;
    std::array<Rgb, 16> m_preview_umd_rgb{};
    std::array<Rgb, 16> m_preview_resolution_rgb{};
    std::uint8_t m_cur_window_index = 0;
    std::int32_t m_read_back_done = 0;
};

}  // namespace kv
