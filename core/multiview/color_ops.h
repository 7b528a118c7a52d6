#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "multiview/multiview_page_state.h"
#include "multiview/preview.h"
#include "multiview/unit_settings.h"
#include "session/device_session.h"

namespace kv {

// The colour page's two groups: the UMD colours follow "Source Channel"
// (MultiviewUnit::umd_color_channel), the resolution colours "Window Channel"
// (MultiviewUnit::resolution_color_window).
enum class ColourGroup : std::uint8_t { Umd, Resolution };

ColourGroup group_of(ColourList list);

// ---- Channels --------------------------------------------------------------
// A channel index is 0 for every window, k for window k. The lists hold
// "All Channel" and CH_1 .. CH_n, n being the current layout's window count;
// a count of 0 or less leaves "All Channel" alone, and no count reaches past
// the unit's 16 windows.

inline constexpr const char* kAllChannel = "All Channel";

// How many entries a channel list holds: 1 + n.
int colour_channel_entries(const MultiviewUnit& unit);
// The entries' names, "All Channel" first.
std::vector<std::string> colour_channel_names(const MultiviewUnit& unit);

// The group's stored channel index.
std::uint8_t colour_channel(const MultiviewUnit& unit, ColourGroup group);

// Page creation: a stored channel that names no entry of the lists (the layout
// has fewer windows now) becomes 0, so the next choice goes to every window.
void settle_colour_channels(MultiviewUnit& unit);

// The operator chose entry `index` of the group's channel list: stores it.
// Nothing is sent. An index that names no entry (-1 for no selection) stores
// nothing and returns false.
bool choose_colour_channel(MultiviewUnit& unit, ColourGroup group, int index);

// The colour a list shows: that of the group's channel window, window 1's for
// channel 0. -1 (no entry) when the stored code is no colour or the channel
// names no window.
int shown_colour(const MultiviewUnit& unit, ColourList list);

// ---- Sending -------------------------------------------------------------------
// The 22-byte colour frames (0x3B..0x3E) with the group's current channel and
// `code`, to the unit over its session's link. True only
// when the frame went out; a channel outside 0..16 or a code outside 0..15
// sends nothing.

bool send_umd_text_color(DeviceSession& unit, int code);
bool send_umd_back_color(DeviceSession& unit, int code);
bool send_resolution_text_color(DeviceSession& unit, int code);
bool send_resolution_back_color(DeviceSession& unit, int code);

// ---- Colour choices --------------------------------------------------------------
// The operator chose colour `code` in one of the lists. The frame goes first;
// only once it went out is the code stored, in every window for channel 0 or
// in the channel's window, and the preview refreshed where it shows that
// colour (UMD boxes for the UMD background, resolution boxes for the
// resolution background; the text colours are not drawn). A frame that did
// not go out, a channel outside 0..16 or a code outside 0..15 (-1 for no
// selection) changes nothing. Returns whether the frame went out.

bool choose_umd_text_color(DeviceSession& unit, MultiviewPageState& screen_state,
                           PreviewScreen& screen, int code);
bool choose_umd_back_color(DeviceSession& unit, MultiviewPageState& screen_state,
                           PreviewScreen& screen, int code);
bool choose_resolution_text_color(DeviceSession& unit, MultiviewPageState& screen_state,
                                  PreviewScreen& screen, int code);
bool choose_resolution_back_color(DeviceSession& unit, MultiviewPageState& screen_state,
                                  PreviewScreen& screen, int code);

// The one of the four above that belongs to `list`.
bool choose_colour(DeviceSession& unit, MultiviewPageState& screen_state, PreviewScreen& screen,
                   ColourList list, int code);

}  // namespace kv
