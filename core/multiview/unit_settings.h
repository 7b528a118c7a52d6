#pragma once

#include <cstdint>

#include "session/device_session.h"

namespace kv {

// The unit's settings one command at a time, with nothing drawn: each builds
// its frame, sends it over the unit's session and, only once it went out,
// stores what the unit now holds in session.multiviewer. A value outside its
// range sends nothing. Each returns whether the frame went out. The pages add
// their preview on top of these; the command line uses them as they are.

// The four colour lists, each a code per window.
enum class ColourList : std::uint8_t { UmdText, UmdBack, ResolutionText, ResolutionBack };

// Where a window keeps the list's code, and the frame that sets it.
std::uint8_t WindowState::*colour_field(ColourList list);
Bytes build_colour_frame(const FrameHeader& header, ColourList list, std::uint8_t channel,
                         std::uint8_t code);

// Layout index 0..6 (its window count goes out and is stored with it).
bool set_unit_layout(DeviceSession& unit, int layout_index);
// Window 1..16 takes source entry + 1 (entry 0..15).
bool set_unit_window_source(DeviceSession& unit, int window, int entry);
bool set_unit_umd_display(DeviceSession& unit, bool on);
// Channel 0 sets every window's colour, k window k's; code 0..15.
bool set_unit_colour(DeviceSession& unit, ColourList list, int channel, int code);
// Entry 0..8 of the resolution table: its code goes out, the entry is stored.
bool set_unit_resolution(DeviceSession& unit, int entry);
// The on/off settings take entry 0 (OFF) or 1 (ON).
bool set_unit_resolution_display(DeviceSession& unit, int entry);
bool set_unit_audio_meter(DeviceSession& unit, int entry);
// Entry 0..15 is channel entry + 1.
bool set_unit_audio_source(DeviceSession& unit, int entry);
bool set_unit_border(DeviceSession& unit, int entry);
bool set_unit_lock(DeviceSession& unit, int entry);
// The unit's defaults: 16 windows, 1080p60, resolution text off, UMD on, meter
// on, audio channel 1, borders on; the lock is left as it is.
bool set_unit_defaults(DeviceSession& unit);

}  // namespace kv
