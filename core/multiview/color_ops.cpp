/*
 * Handles the colour page: which window channel each colour group points at, which colour a list
 * shows, and sending a chosen colour to the unit. Each of the four colour lists belongs to one of
 * two groups, and the group's stored channel decides which windows a choice affects. Channel and
 * code are checked before they are used as an index or put in a frame. The send functions only
 * transmit, while the choose functions also update the stored colours and the preview.
 */
#include "multiview/color_ops.h"

#include <algorithm>
#include <cstdio>

#include "multiview/multiview_state.h"
#include "multiview/unit_settings.h"
#include "protocol/multiview_codec.h"
#include "protocol/multiview_record.h"

namespace kv {
namespace {

// Returns a pointer to member, so one lookup serves for both reading and writing the group's
// channel.
std::uint8_t MultiviewUnit::*channel_field_of(ColourGroup group) {
    return group == ColourGroup::Umd ? &MultiviewUnit::umd_color_channel
                                     : &MultiviewUnit::resolution_color_window;
}

// A channel the frame and the unit's state can both take: 0 or a window number. The
// field comes from the unit's state, which another page or a stale layout may have
// left anywhere in 0..255.
bool is_colour_channel(int channel) {
    return channel == 0 || is_window_number(channel);
}

bool is_colour_code(int code) {
    return code >= 0 && code < mv::kColours;
}

// The range checks come before the casts to a byte; without them a code of -1 would be sent as
// 255.
bool send_colour(DeviceSession& unit, ColourList list, int code) {
    const int channel = colour_channel(unit.multiviewer, group_of(list));
    if (!is_colour_channel(channel) || !is_colour_code(code)) {
        return false;
    }
    return unit.send(build_colour_frame(unit.header(), list, static_cast<std::uint8_t>(channel),
                                        static_cast<std::uint8_t>(code)));
}

}  // namespace

ColourGroup group_of(ColourList list) {
    return list == ColourList::UmdText || list == ColourList::UmdBack ? ColourGroup::Umd
                                                                      : ColourGroup::Resolution;
}

// The clamp keeps a bad window count from growing the list: 4 windows give 5 entries, a negative
// count gives 1, and 40 gives 17.
int colour_channel_entries(const MultiviewUnit& unit) {
    return 1 + std::clamp<int>(unit.window_count, 0, mv::kWindows);
}

// A name's position equals its channel index, so the list position can be stored directly. For 4
// windows the list is All Channel, CH_1, CH_2, CH_3, CH_4.
std::vector<std::string> colour_channel_names(const MultiviewUnit& unit) {
    std::vector<std::string> names{kAllChannel};
    for (int k = 1; k < colour_channel_entries(unit); ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "CH_%d", k);
        names.emplace_back(name);
    }
    return names;
}

std::uint8_t colour_channel(const MultiviewUnit& unit, ColourGroup group) {
    return unit.*channel_field_of(group);
}

void settle_colour_channels(MultiviewUnit& unit) {
    for (ColourGroup group : {ColourGroup::Umd, ColourGroup::Resolution}) {
        std::uint8_t& channel = unit.*channel_field_of(group);
        // After a change to a 4-window layout there are 5 entries, so a stored channel 9 becomes 0
        // while channel 4 stays.
        if (channel >= colour_channel_entries(unit)) {
            channel = 0;
        }
    }
}

bool choose_colour_channel(MultiviewUnit& unit, ColourGroup group, int index) {
    if (index < 0 || index >= colour_channel_entries(unit)) {
        return false;
    }
    // The check above limits the index to 16 at most, so the cast to a byte loses nothing.
    unit.*channel_field_of(group) = static_cast<std::uint8_t>(index);
    return true;
}

int shown_colour(const MultiviewUnit& unit, ColourList list) {
    const int channel = colour_channel(unit, group_of(list));
    // This check guards the array access below, because the stored channel can be any byte value.
    if (!is_colour_channel(channel)) {
        return -1;
    }
    // Channel 0 covers all windows but a list can show only one colour, so window 1 stands for
    // them. Channel 0 reads element 0, and channel 3 reads element 2.
    const int window = channel == 0 ? 1 : channel;
    const int code = unit.windows[static_cast<std::size_t>(window - 1)].*colour_field(list);
    return is_colour_code(code) ? code : -1;
}

// This and the three functions below only send the frame; the unit's stored colours and the
// preview stay as they are.
bool send_umd_text_color(DeviceSession& unit, int code) {
    return send_colour(unit, ColourList::UmdText, code);
}

bool send_umd_back_color(DeviceSession& unit, int code) {
    return send_colour(unit, ColourList::UmdBack, code);
}

bool send_resolution_text_color(DeviceSession& unit, int code) {
    return send_colour(unit, ColourList::ResolutionText, code);
}

bool send_resolution_back_color(DeviceSession& unit, int code) {
    return send_colour(unit, ColourList::ResolutionBack, code);
}

bool choose_colour(DeviceSession& unit, MultiviewPageState& screen_state, PreviewScreen& screen,
                   ColourList list, int code) {
    // The unit's state changes only once the unit was told, so what the page
    // and the preview show never runs ahead of the unit.
    const int channel = colour_channel(unit.multiviewer, group_of(list));
    // A false result leaves before the preview is touched, so the old colour stays on screen.
    if (!set_unit_colour(unit, list, channel, code)) {
        return false;
    }
    // Only the two background lists lead to a redraw, each of its own kind of box; a text colour
    // is stored without one.
    if (list == ColourList::UmdBack) {
        refresh_preview_umd(unit.multiviewer, screen_state, screen);
    } else if (list == ColourList::ResolutionBack) {
        refresh_preview_resolution(unit.multiviewer, screen_state, screen);
    }
    return true;
}

// The four wrappers from here on fix the list and leave the order of sending, storing and
// redrawing to choose_colour.
bool choose_umd_text_color(DeviceSession& unit, MultiviewPageState& screen_state,
                           PreviewScreen& screen, int code) {
    return choose_colour(unit, screen_state, screen, ColourList::UmdText, code);
}

bool choose_umd_back_color(DeviceSession& unit, MultiviewPageState& screen_state,
                           PreviewScreen& screen, int code) {
    return choose_colour(unit, screen_state, screen, ColourList::UmdBack, code);
}

bool choose_resolution_text_color(DeviceSession& unit, MultiviewPageState& screen_state,
                                  PreviewScreen& screen, int code) {
    return choose_colour(unit, screen_state, screen, ColourList::ResolutionText, code);
}

bool choose_resolution_back_color(DeviceSession& unit, MultiviewPageState& screen_state,
                                  PreviewScreen& screen, int code) {
    return choose_colour(unit, screen_state, screen, ColourList::ResolutionBack, code);
}

}  // namespace kv
