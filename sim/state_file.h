#pragma once

#include <string>
#include <string_view>

#include "sim/device.h"

namespace kv::sim {

// The device state file: one "key = value" a line, '#' starts a comment line,
// blanks around keys and values do not count. Numbers are decimal or 0x hex.
//
//   device = matrix              (or multiviewer; else taken from type: 0xA1 is a multiviewer)
//   type = 0x82
//   number = 3
//   name = MATRIX A              (the bytes as written; or name_hex = 4D 41 for any bytes)
//   ip = 192.168.1.10
//   mask = 255.255.255.0
//   gateway = 192.168.1.1
//   route = 1 2 3 4 5 6 7 8      (matrix: the input of outputs 1..8)
//
//   window_count = 16            (multiviewer, in the unit's own terms)
//   resolution_code = 7
//   umd_enable = 1
//   audio_meter_enable = 1
//   audio_source = 1
//   resolution_enable = 0
//   border_enable = 1
//   lock = 0
//   window_source = 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16
//   umd_text_color = 7           (one value for all 16 windows, or 16 values)
//   umd_back_color = 0
//   resolution_text_color = 7
//   resolution_back_color = 0
//   umd.1 = CAM 1                (UTF-8, up to 16 UTF-16 units; umd.1 .. umd.16)
//
// Values lose the blanks at their ends (a UMD text " A " reads back as "A").
// Keys not given keep the defaults (or what `state` held, when the kinds agree).
// Returns false with "line N: ..." in `error` on the first bad line.
bool parse_state(std::string_view text, DeviceState& state, std::string& error);
bool load_state_file(const std::string& path, DeviceState& state, std::string& error);

// The whole state in that format; parse_state reads it back to the same state.
std::string format_state(const DeviceState& state);

}  // namespace kv::sim
