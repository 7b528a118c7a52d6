#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/main_state.h"
#include "ports/services.h"

namespace kv {

// A multiviewer's state as the panel knows it: what a recall sends, and what a
// read-back reports.
struct MultiviewSnapshot {
    MultiviewRecord record{};
    std::array<std::u16string, 16> umd;
    std::array<std::uint8_t, 16> sources{};  // windows 1..16
};

MultiviewSnapshot snapshot_multiview(const MainState& state);

// One field that differs, in the unit's terms: "layout", "umd text", ...;
// `window` 1..16 for a per-window field, 0 for a unit-wide one. The values as
// text (names where the tables have them, UTF-8 for UMD texts).
struct MultiviewDifference {
    std::string field;
    int window = 0;
    std::string expected;
    std::string reported;

    friend bool operator==(const MultiviewDifference&, const MultiviewDifference&) = default;
};

// Every field the unit reports that differs, unit-wide fields first, then per
// window in window order. The colour page's choices of window
// (ventalis_umd_color_channel, ventalis_resolution_color_window) are the panel's
// own and not compared.
std::vector<MultiviewDifference> multiview_differences(const MultiviewSnapshot& expected,
                                                       const MultiviewSnapshot& reported);

// After a recall: reads the unit back over the connection mode's link and
// compares it with what was sent; the differences also go to the services'
// take events when there are any. None when the unit did not answer.
std::optional<std::vector<MultiviewDifference>> verify_multiview(MainState& state,
                                                                 const Services& services,
                                                                 const MultiviewSnapshot& expected);

}  // namespace kv
