#include "multiview/color_ops.h"

#include <algorithm>
#include <cstdio>

#include "link/device_road.h"
#include "protocol/multiview_codec.h"
#include "protocol/multiview_record.h"
#include "multiview/multiview_state.h"

namespace kv {
namespace {

using FrameBuilder = Bytes (*)(const FrameHeader&, std::uint8_t, std::uint8_t);

struct ListRule {
    std::size_t colours_at;  // the list's 16 codes in the record
    FrameBuilder build;
};

ListRule rule_of(ColourList list) {
    switch (list) {
        case ColourList::UmdText:
            return {mv::ventalis_umd_text_color, &build_umd_text_color_frame};
        case ColourList::UmdBack:
            return {mv::ventalis_umd_back_color, &build_umd_back_color_frame};
        case ColourList::ResolutionText:
            return {mv::ventalis_resolution_text_color, &build_resolution_text_color_frame};
        case ColourList::ResolutionBack:
            break;
    }
    return {mv::ventalis_resolution_back_color, &build_resolution_back_color_frame};
}

std::size_t channel_field_of(ColourGroup group) {
    return group == ColourGroup::Umd ? mv::ventalis_umd_color_channel
                                     : mv::ventalis_resolution_color_window;
}

// A channel the frame and the record can both take: 0 or a window number. The
// field comes from the record, which another page or a stale layout may have
// left anywhere in 0..255.
bool is_colour_channel(int channel) {
    return channel == 0 || is_window_number(channel);
}

bool is_colour_code(int code) {
    return code >= 0 && code < mv::kColours;
}

bool send_colour(MainState& state, const Services& services, ColourList list, int code) {
    const int channel = colour_channel(state, group_of(list));
    if (!is_colour_channel(channel) || !is_colour_code(code)) {
        return false;
    }
    return send_frame_to_selected(state, services, [&](const FrameHeader& h) {
        return rule_of(list).build(h, static_cast<std::uint8_t>(channel),
                                   static_cast<std::uint8_t>(code));
    });
}

void store_colour(MainState& state, ColourList list, int channel, int code) {
    const std::size_t at = rule_of(list).colours_at;
    const auto value = static_cast<std::uint8_t>(code);
    if (channel == 0) {
        for (int k = 1; k <= mv::kWindows; ++k) {
            window_field(state, at, k) = value;
        }
    } else {
        window_field(state, at, channel) = value;
    }
}

}  // namespace

ColourGroup group_of(ColourList list) {
    return list == ColourList::UmdText || list == ColourList::UmdBack ? ColourGroup::Umd
                                                                      : ColourGroup::Resolution;
}

int colour_channel_entries(const MainState& state) {
    return 1 + std::clamp<int>(state.m_cur_window_count, 0, mv::kWindows);
}

std::vector<std::string> colour_channel_names(const MainState& state) {
    std::vector<std::string> names{kAllChannel};
    for (int k = 1; k < colour_channel_entries(state); ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "CH_%d", k);
        names.emplace_back(name);
    }
    return names;
}

std::uint8_t colour_channel(const MainState& state, ColourGroup group) {
    return record_field(state, channel_field_of(group));
}

void settle_colour_channels(MainState& state) {
    for (ColourGroup group : {ColourGroup::Umd, ColourGroup::Resolution}) {
        std::uint8_t& channel = record_field(state, channel_field_of(group));
        if (channel >= colour_channel_entries(state)) {
            channel = 0;
        }
    }
}

bool choose_colour_channel(MainState& state, ColourGroup group, int index) {
    if (index < 0 || index >= colour_channel_entries(state)) {
        return false;
    }
    record_field(state, channel_field_of(group)) = static_cast<std::uint8_t>(index);
    return true;
}

int shown_colour(const MainState& state, ColourList list) {
    const int channel = colour_channel(state, group_of(list));
    if (!is_colour_channel(channel)) {
        return -1;
    }
    const int window = channel == 0 ? 1 : channel;
    const int code =
        record_field(state, rule_of(list).colours_at + static_cast<std::size_t>(window - 1));
    return is_colour_code(code) ? code : -1;
}

bool send_umd_text_color(MainState& state, const Services& services, int code) {
    return send_colour(state, services, ColourList::UmdText, code);
}

bool send_umd_back_color(MainState& state, const Services& services, int code) {
    return send_colour(state, services, ColourList::UmdBack, code);
}

bool send_resolution_text_color(MainState& state, const Services& services, int code) {
    return send_colour(state, services, ColourList::ResolutionText, code);
}

bool send_resolution_back_color(MainState& state, const Services& services, int code) {
    return send_colour(state, services, ColourList::ResolutionBack, code);
}

bool choose_colour(MainState& state, const Services& services, PreviewScreen& screen,
                   ColourList list, int code) {
    const int channel = colour_channel(state, group_of(list));
    // The record changes only once the unit was told, so what the page and the
    // preview show never runs ahead of the unit.
    if (!send_colour(state, services, list, code)) {
        return false;
    }
    store_colour(state, list, channel, code);
    if (list == ColourList::UmdBack) {
        refresh_preview_umd(state, screen);
    } else if (list == ColourList::ResolutionBack) {
        refresh_preview_resolution(state, screen);
    }
    return true;
}

bool choose_umd_text_color(MainState& state, const Services& services, PreviewScreen& screen,
                           int code) {
    return choose_colour(state, services, screen, ColourList::UmdText, code);
}

bool choose_umd_back_color(MainState& state, const Services& services, PreviewScreen& screen,
                           int code) {
    return choose_colour(state, services, screen, ColourList::UmdBack, code);
}

bool choose_resolution_text_color(MainState& state, const Services& services, PreviewScreen& screen,
                                  int code) {
    return choose_colour(state, services, screen, ColourList::ResolutionText, code);
}

bool choose_resolution_back_color(MainState& state, const Services& services, PreviewScreen& screen,
                                  int code) {
    return choose_colour(state, services, screen, ColourList::ResolutionBack, code);
}

}  // namespace kv
