#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "protocol/multiview_record.h"

namespace kv {

// One window of a multiviewer as the panel knows it.
struct WindowState {
    std::uint8_t source = 0;  // input 1..16; 0 where none is known
    std::u16string umd_text = u" ";
    std::uint8_t umd_text_color = 0;  // colour indexes 0..15
    std::uint8_t umd_back_color = 0;
    std::uint8_t resolution_text_color = 0;
    std::uint8_t resolution_back_color = 0;

    friend bool operator==(const WindowState&, const WindowState&) = default;
};

// What the panel knows of a multiviewer, field by field, each as the unit last
// reported it or the panel last set it (switches keep whatever non-zero value
// the unit sent). The unit's 74-byte record exists only where it is read or
// built byte by byte.
struct MultiviewUnit {
    std::uint8_t layout = 0;      // layout index 0..6 (kLayoutTable)
    std::uint8_t resolution = 0;  // resolution index 0..8 (kResolutionTable)
    std::uint8_t resolution_display = 0;
    std::uint8_t umd_display = 0;
    std::uint8_t audio_meter = 0;
    std::uint8_t audio_source = 0;  // channel 1..16
    // The colour page's choices of window (0 every window, k window k): the
    // panel's own memory, which the unit neither reports nor receives as such.
    std::uint8_t umd_color_channel = 1;
    std::uint8_t resolution_color_window = 1;
    std::uint8_t border = 0;
    std::uint8_t lock = 0;
    std::array<WindowState, mv::kWindows> windows{};
    // The unit's window count as reported (1, 4, 6, 8, 9, 10 or 16); 0 before a
    // read-back.
    std::int8_t window_count = 0;

    friend bool operator==(const MultiviewUnit&, const MultiviewUnit&) = default;
};

// The fields a page open starts from: everything zero but the colour page's
// two choices (window 1). Texts, sources and the window count are kept.
void reset_unit_fields(MultiviewUnit& unit);

}  // namespace kv
