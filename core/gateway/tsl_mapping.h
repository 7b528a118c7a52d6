#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "gateway/label_desk.h"
#include "tsl_umd/tsl_packet.h"

namespace kv::gateway {

// Which multiviewer a TSL screen's displays are, and how indexes number its
// windows: window = index - index_offset + 1.
struct ScreenRoute {
    std::optional<std::uint16_t> screen;  // none: every screen
    std::string multiviewer;              // its name in the configuration
    int index_offset = 0;
};

// The colours a tally sets; a tally with none leaves the colours alone.
struct TallyColours {
    std::optional<UmdColours> off;  // the colours configured as normal
    std::optional<UmdColours> red;
    std::optional<UmdColours> green;
    std::optional<UmdColours> amber;
};

struct LabelMap {
    std::vector<ScreenRoute> screens;
    TallyColours text_tally;  // v5.0: the text tally
    // v3.1: windows are address - v31_offset + 1 on the multiviewer named, and
    // tallies 1..4 set the colours listed for them (the lowest lit tally wins;
    // none lit: `off`).
    std::string v31_multiviewer;
    int v31_offset = 0;
    std::array<std::optional<UmdColours>, 4> v31_tallies{};
    std::optional<UmdColours> v31_off;
};

// One window's wish, from one display message.
struct LabelWish {
    std::string multiviewer;
    std::size_t window = 0;  // 1..16
    std::u16string text;
    std::optional<UmdColours> colours;
};

struct Mapped {
    std::vector<LabelWish> wishes;
    std::size_t outside_map = 0;  // messages for an index or screen nothing maps
};

Mapped map_v5(const tsl::V5Packet& packet, const LabelMap& map);
Mapped map_v31(const tsl::V31Packet& packet, const LabelMap& map);

}  // namespace kv::gateway
