#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kv {

// The multiviewer's sizes: its windows, layouts, resolutions and colours.
namespace mv {
inline constexpr int kWindows = 16;
inline constexpr int kLayouts = 7;
inline constexpr int kResolutions = 9;
inline constexpr int kColours = 16;
}  // namespace mv

// Layouts: index 0..6 as the unit's state holds it, the unit's window count, the name.
struct LayoutEntry {
    std::uint8_t windows;
    const char* name;  // UTF-8
};
inline constexpr std::array<LayoutEntry, mv::kLayouts> kLayoutTable{{
    {1, "单画面"},
    {4, "四画面"},
    {6, "六画面"},
    {8, "八画面"},
    {9, "九画面"},
    {10, "十画面"},
    {16, "十六画面"},
}};

// Output resolutions: index 0..8 as the unit's state holds it, the unit's code, the name.
struct ResolutionEntry {
    std::uint8_t code;
    const char* name;
};
inline constexpr std::array<ResolutionEntry, mv::kResolutions> kResolutionTable{{
    {7, "1080p60"},
    {11, "1080p50"},
    {9, "1080i60"},
    {1, "1080i50"},
    {3, "1080p30"},
    {13, "1080p25"},
    {5, "1080p24"},
    {14, "720p60"},
    {6, "720p50"},
}};

// Colour indexes 0..15: the names the colour lists show and the fill the preview
// paints for a box of that colour.
struct ColourEntry {
    const char* name;
    std::array<std::uint8_t, 3> rgb;
};
inline constexpr std::array<ColourEntry, mv::kColours> kColourTable{{
    {"Black", {0, 0, 0}},
    {"Blue", {0, 0, 255}},
    {"Red", {255, 0, 0}},
    {"Magenta", {255, 0, 255}},
    {"Green", {0, 255, 0}},
    {"Cyan", {0, 255, 255}},
    {"Yellow", {255, 255, 0}},
    {"White", {255, 255, 255}},
    {"Gray", {186, 183, 186}},
    {"VioletRed", {219, 112, 147}},
    {"LightBlue", {173, 216, 230}},
    {"LightGreen", {144, 238, 144}},
    {"LightCyan", {224, 255, 255}},
    {"LightYellow", {255, 255, 224}},
    {"Trans", {255, 255, 255}},
    {"HalfTrans", {245, 245, 245}},
}};

// Layout index of a window count the table knows.
constexpr std::optional<std::uint8_t> layout_of_window_count(int windows) {
    for (std::size_t i = 0; i < kLayoutTable.size(); ++i) {
        if (kLayoutTable[i].windows == windows) {
            return static_cast<std::uint8_t>(i);
        }
    }
    return std::nullopt;
}

// Window count of a layout index 0..6.
constexpr std::optional<std::uint8_t> window_count_of_layout(int layout_index) {
    if (layout_index < 0 || layout_index >= mv::kLayouts) {
        return std::nullopt;
    }
    return kLayoutTable[static_cast<std::size_t>(layout_index)].windows;
}

// Resolution index of a code the table knows.
constexpr std::optional<std::uint8_t> resolution_of_code(int code) {
    for (std::size_t i = 0; i < kResolutionTable.size(); ++i) {
        if (kResolutionTable[i].code == code) {
            return static_cast<std::uint8_t>(i);
        }
    }
    return std::nullopt;
}

// The unit's code of a resolution index 0..8.
constexpr std::optional<std::uint8_t> code_of_resolution(int resolution_index) {
    if (resolution_index < 0 || resolution_index >= mv::kResolutions) {
        return std::nullopt;
    }
    return kResolutionTable[static_cast<std::size_t>(resolution_index)].code;
}

}  // namespace kv
