#include "gateway/tsl_mapping.h"

#include "protocol/multiview_record.h"

namespace kv::gateway {
namespace {

std::optional<UmdColours> colours_for(tsl::Tally tally, const TallyColours& map) {
    switch (tally) {
        case tsl::Tally::Off:
            return map.off;
        case tsl::Tally::Red:
            return map.red;
        case tsl::Tally::Green:
            return map.green;
        case tsl::Tally::Amber:
            return map.amber;
    }
    return std::nullopt;
}

bool screen_matches(const ScreenRoute& route, std::uint16_t screen) {
    return !route.screen || screen == tsl::kAll || *route.screen == screen;
}

// The windows an index names on one multiviewer: one, all 16, or none.
std::vector<std::size_t> windows_of(std::uint16_t index, int offset) {
    if (index == tsl::kAll) {
        std::vector<std::size_t> all;
        for (std::size_t w = 1; w <= mv::kWindows; ++w) {
            all.push_back(w);
        }
        return all;
    }
    const long window = long(index) - offset + 1;
    if (window < 1 || window > long(mv::kWindows)) {
        return {};
    }
    return {std::size_t(window)};
}

std::u16string ascii_units(const std::string& text) {
    return {text.begin(), text.end()};
}

}  // namespace

Mapped map_v5(const tsl::V5Packet& packet, const LabelMap& map) {
    Mapped mapped;
    for (const tsl::DisplayMessage& message : packet.messages) {
        bool any = false;
        for (const ScreenRoute& route : map.screens) {
            if (!screen_matches(route, packet.screen)) {
                continue;
            }
            for (std::size_t window : windows_of(message.index, route.index_offset)) {
                mapped.wishes.push_back({route.multiviewer, window, message.text,
                                         colours_for(message.text_tally, map.text_tally)});
                any = true;
            }
        }
        mapped.outside_map += any ? 0 : 1;
    }
    return mapped;
}

Mapped map_v31(const tsl::V31Packet& packet, const LabelMap& map) {
    Mapped mapped;
    const auto windows = windows_of(packet.address, map.v31_offset);
    if (map.v31_multiviewer.empty() || windows.empty()) {
        mapped.outside_map = 1;
        return mapped;
    }
    std::optional<UmdColours> colours = map.v31_off;
    for (std::size_t t = 0; t < 4; ++t) {
        if (packet.tally[t] && map.v31_tallies[t]) {
            colours = map.v31_tallies[t];
            break;
        }
    }
    mapped.wishes.push_back({map.v31_multiviewer, windows[0], ascii_units(packet.text), colours});
    return mapped;
}

}  // namespace kv::gateway
