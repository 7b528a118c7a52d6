#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "command_bar/bar_command.h"
#include "state/input_names.h"

namespace kv {

// A typed line read: the command, or the reason it is refused (a sentence for
// the operator, UTF-8).
struct BarParse {
    std::optional<BarCommand> command;
    std::string refusal;
};

// A UMD label typed in the bar takes as many characters as its box on the UMD
// page lets the operator type.
inline constexpr std::size_t kBarUmdTextMaxUnits = 10;

// Reads one line (UTF-8). Inputs are given by number or by name; words are read
// without case. Nothing here sends or changes anything.
BarParse parse_bar_command(std::string_view line, const InputNames& names);

// What a command does, in words, with the inputs' names: "Route CAM 3 (input
// 3) to outputs 1, 4, 8".
std::string describe_bar_command(const BarCommand& command, const InputNames& names);

}  // namespace kv
