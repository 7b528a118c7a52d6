#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/frame.h"

namespace kv {

inline constexpr int kMatrixPorts = 8;

// Per output (element j is output j+1), an input number 1..8 or 0.
using MatrixRow = std::array<std::uint8_t, kMatrixPorts>;

// The routing texts are plain ASCII, sent as they are: no frame, no terminator.

// "3V1,4,8.": the input, "V", every output whose pending entry names that input
// in ascending order, each followed by ",", the last "," made ".". Empty when no
// output is pending for the input, or the input is not 1..8 (nothing is to be
// sent then).
std::string route_command_text(std::uint8_t input, const MatrixRow& pending);

// A salvo as the fewest routing texts: one per input that some output of
// `pending` names, inputs in ascending order ("3V1,4,8." then "5V2.").
std::vector<std::string> salvo_texts(const MatrixRow& pending);

// "3All.": every output takes the input. Empty for an input outside 1..8.
std::string one_to_all_text(std::uint8_t input);

// "All#.": output n takes input n.
std::string one_to_one_text();

// The 20-byte route read-back request. Device type and number are always
// 0x82 / 0x01 whatever device is selected; the link flag is the low byte of the
// connection mode.
Bytes route_read_back_frame(std::int32_t connection_mode);

}  // namespace kv
