/*
 * Turns a list entry or window number into a command frame, sends it over the unit's session and
 * copies the new value into unit.multiviewer. The order is the same throughout: check the range,
 * build, send, then store, so an early return leaves the stored state as it was. The colour
 * settings share one rule per list, and the on/off settings given as an entry share set_switch.
 * Callers count entries from 0, while windows and channels count from 1, so the conversions happen
 * here.
 */
#include "multiview/unit_settings.h"

#include "protocol/multiview_codec.h"
#include "protocol/multiview_record.h"
#include "support/trace.h"

namespace kv {
namespace {

using ColourFrame = Bytes (*)(const FrameHeader&, std::uint8_t, std::uint8_t);
using SwitchFrame = Bytes (*)(const FrameHeader&, std::uint8_t);

// Pairs the WindowState member that holds a list's code with the builder of the frame that sets
// it, so what is stored and what is sent cannot drift apart.
struct ColourRule {
    std::uint8_t WindowState::*colour;
    ColourFrame build;
};

// ResolutionBack breaks out to the final return, which also serves a value outside the enum, so
// every path yields a usable rule.
ColourRule rule_of(ColourList list) {
    switch (list) {
        case ColourList::UmdText:
            return {&WindowState::umd_text_color, &build_umd_text_color_frame};
        case ColourList::UmdBack:
            return {&WindowState::umd_back_color, &build_umd_back_color_frame};
        case ColourList::ResolutionText:
            return {&WindowState::resolution_text_color, &build_resolution_text_color_frame};
        case ColourList::ResolutionBack:
            break;
    }
    return {&WindowState::resolution_back_color, &build_resolution_back_color_frame};
}

// Windows count from 1 here. Callers subtract 1 to index the windows array, so 0 must fail this
// test.
bool names_a_window(int window) {
    return window >= 1 && window <= mv::kWindows;
}

// The on/off lists hold "OFF" and "ON".
bool is_on_off_entry(int entry) {
    return entry == 0 || entry == 1;
}

// The member pointer picks which switch is stored. It must belong to the same setting as the frame
// builder, because nothing here can check that the two match.
bool set_switch(DeviceSession& unit, SwitchFrame build, std::uint8_t MultiviewUnit::*field,
                int entry) {
    if (!is_on_off_entry(entry)) {
        return false;
    }
    const auto value = static_cast<std::uint8_t>(entry);
    if (!unit.send(build(unit.header(), value))) {
        return false;
    }
    unit.multiviewer.*field = value;
    return true;
}

// What the unit holds once it has taken its defaults.
constexpr std::uint8_t kDefaultLayout = 6;  // 16 windows
// Must stay the window count of kDefaultLayout: set_unit_defaults stores both without asking
// window_count_of_layout.
constexpr std::int8_t kDefaultWindowCount = 16;
// A table entry, as set_unit_resolution stores it, not the code a frame carries.
constexpr std::uint8_t kDefaultResolution = 0;  // 1080p60
constexpr std::uint8_t kDefaultAudioChannel = 1;

}  // namespace

std::uint8_t WindowState::*colour_field(ColourList list) {
    return rule_of(list).colour;
}

Bytes build_colour_frame(const FrameHeader& header, ColourList list, std::uint8_t channel,
                         std::uint8_t code) {
    return rule_of(list).build(header, channel, code);
}

bool set_unit_layout(DeviceSession& unit, int layout_index) {
    const auto windows = window_count_of_layout(layout_index);
    // The order of the test matters: an index without a window count stops here before *windows is
    // read.
    if (!windows || !unit.send(build_set_layout_frame(unit.header(), *windows))) {
        return false;
    }
    unit.multiviewer.layout = static_cast<std::uint8_t>(layout_index);
    unit.multiviewer.window_count = static_cast<std::int8_t>(*windows);
    return true;
}

bool set_unit_window_source(DeviceSession& unit, int window, int entry) {
    if (!names_a_window(window) || entry < 0 || entry >= mv::kWindows) {
        return false;
    }
    // Entry 0 is source 1 and entry 15 is source 16. With window 3, the result lands in
    // windows[2].
    const auto source = static_cast<std::uint8_t>(entry + 1);
    if (!unit.send(
            build_window_source_frame(unit.header(), source, static_cast<std::uint8_t>(window)))) {
        return false;
    }
    unit.multiviewer.windows[static_cast<std::size_t>(window - 1)].source = source;
    return true;
}

bool set_unit_umd_display(DeviceSession& unit, bool on) {
    const std::uint8_t value = on ? 1 : 0;
    if (!unit.send(build_umd_enable_frame(unit.header(), value))) {
        return false;
    }
    unit.multiviewer.umd_display = value;
    return true;
}

bool set_unit_colour(DeviceSession& unit, ColourList list, int channel, int code) {
    // The channel may come from a field another page or a stale layout left
    // anywhere in 0..255: only 0 or a window number can go out.
    if ((channel != 0 && !names_a_window(channel)) || code < 0 || code >= mv::kColours) {
        return false;
    }
    // One rule serves both the frame and the store below. Channel 17 never gets this far, so
    // channel - 1 stays inside the array.
    const ColourRule rule = rule_of(list);
    if (!unit.send(rule.build(unit.header(), static_cast<std::uint8_t>(channel),
                              static_cast<std::uint8_t>(code)))) {
        return false;
    }
    const auto value = static_cast<std::uint8_t>(code);
    // Channel 0 went out as a single frame for every window, so every stored window has to follow
    // it.
    if (channel == 0) {
        for (WindowState& window : unit.multiviewer.windows) {
            window.*rule.colour = value;
        }
    } else {
        unit.multiviewer.windows[static_cast<std::size_t>(channel - 1)].*rule.colour = value;
    }
    return true;
}

bool set_unit_resolution(DeviceSession& unit, int entry) {
    const auto code = code_of_resolution(entry);
    if (!code || !unit.send(build_resolution_type_frame(unit.header(), *code))) {
        return false;
    }
    // The entry is stored, not the code that was sent, so readers of this field must treat it as a
    // table index.
    unit.multiviewer.resolution = static_cast<std::uint8_t>(entry);
    return true;
}

bool set_unit_resolution_display(DeviceSession& unit, int entry) {
    return set_switch(unit, &build_resolution_enable_frame, &MultiviewUnit::resolution_display,
                      entry);
}

bool set_unit_audio_meter(DeviceSession& unit, int entry) {
    return set_switch(unit, &build_audio_meter_frame, &MultiviewUnit::audio_meter, entry);
}

bool set_unit_audio_source(DeviceSession& unit, int entry) {
    if (entry < 0 || entry >= mv::kWindows) {
        return false;
    }
    // Entry 0 goes out as channel 1. Unlike the resolution, the stored value is the one sent.
    const auto channel = static_cast<std::uint8_t>(entry + 1);
    if (!unit.send(build_audio_source_frame(unit.header(), channel))) {
        return false;
    }
    unit.multiviewer.audio_source = channel;
    return true;
}

bool set_unit_border(DeviceSession& unit, int entry) {
    return set_switch(unit, &build_border_frame, &MultiviewUnit::border, entry);
}

bool set_unit_lock(DeviceSession& unit, int entry) {
    return set_switch(unit, &build_lock_frame, &MultiviewUnit::lock, entry);
}

bool set_unit_defaults(DeviceSession& unit) {
    if (!unit.send(build_set_default_frame(unit.header()))) {
        trace("set default not sent \n");
        return false;
    }
    // Only the fields assigned below change. Window sources, colours and UMD texts keep their
    // stored values, as does the lock.
    MultiviewUnit& state = unit.multiviewer;
    state.audio_meter = 1;
    state.audio_source = kDefaultAudioChannel;
    state.layout = kDefaultLayout;
    state.resolution = kDefaultResolution;
    state.resolution_display = 0;
    state.umd_display = 1;
    // The unit turns its borders on with its defaults.
    state.border = 1;
    state.window_count = kDefaultWindowCount;
    return true;
}

}  // namespace kv
