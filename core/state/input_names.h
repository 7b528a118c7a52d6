#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/matrix_texts.h"

namespace kv {

// The names the operator gave a switcher's inputs ("CAM 1"), UTF-8, input k at
// [k - 1]. An empty name leaves the input known by its number. A plain value, so
// whatever keeps a switcher's set-up can store it as it is.
struct InputNames {
    std::array<std::string, kMatrixPorts> names{};

    bool operator==(const InputNames&) const = default;
};

// A name may also become a UMD label, which holds 16 UTF-16 code units.
inline constexpr std::size_t kInputNameMaxUnits = 16;

// The name as it is kept: blanks around it dropped.
std::string trimmed_name(std::string_view name);

// Why `name` cannot name input `input` (1..8) beside the other names, or
// nothing when it can. An empty name is always fine. A name must read as a name
// in the command bar: no routing marks, not just digits, not a command word, and
// no other input may have it.
std::optional<std::string> input_name_problem(const InputNames& names, int input,
                                              std::string_view name);

struct InputNameProblem {
    int input = 0;
    std::string text;
};

// The first input (1..8) of a whole set whose name is refused, and why.
std::optional<InputNameProblem> first_input_name_problem(const InputNames& names);

// The input a name stands for; letters compare without case, blanks around are
// ignored. An empty text names nothing.
std::optional<int> input_named(const InputNames& names, std::string_view text);

// How a text shows an input: "CAM 1 (input 3)", or "input 3" while unnamed.
std::string input_label(const InputNames& names, int input);

}  // namespace kv
