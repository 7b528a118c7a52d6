/*
 * Checks, finds and displays the names given to matrix inputs. Inputs count from 1 while the names
 * array counts from 0, so each access subtracts one. Blanks around a name are ignored throughout,
 * and a blank name means the input has none. Lookup and the duplicate check share same_name, so
 * names that differ only in ASCII case count as equal.
 */
#include "state/input_names.h"

#include "protocol/umd_label.h"
#include "support/plain_text.h"
#include "support/utf8.h"

namespace kv {
namespace {

// Words the command bar reads as commands; a name equal to one would be taken
// for the command.
constexpr std::string_view kCommandWords[] = {"all", "lock", "unlock", "layout", "win", "umd"};

bool same_name(std::string_view a, std::string_view b) {
    return ascii_lower(trim_blanks(a)) == ascii_lower(trim_blanks(b));
}

}  // namespace

std::string trimmed_name(std::string_view name) {
    return std::string(trim_blanks(name));
}

// Returns the first problem as text for the user, or nothing when the name may be used. A blank
// name passes, which is how a name is removed.
std::optional<std::string> input_name_problem(const InputNames& names, int input,
                                              std::string_view name) {
    const std::string_view text = trim_blanks(name);
    if (text.empty()) {
        return std::nullopt;
    }
    // Length is counted in UTF-16 units, so a character outside the Basic Multilingual Plane uses
    // two of them.
    const auto units = utf8_to_utf16(text);
    if (!units) {
        return "The name is not valid text.";
    }
    if (units->size() > kInputNameMaxUnits) {
        return "A name takes at most 16 characters.";
    }
    // The same rule as a UMD label's: a name a tie puts on a window must be one.
    if (umd_label_problem(*units)) {
        return "A name cannot hold control characters.";
    }
    if (text.find_first_of(">,:\"") != std::string_view::npos) {
        return "A name cannot hold > , : or \".";
    }
    if (is_all_digits(text)) {
        return "A name needs more than digits: it would read as an input number.";
    }
    // The bar reads a line that starts with a command word as that command.
    const std::string lowered = ascii_lower(text);
    // Only the whole first word counts: "Lock 2" gives "lock" and is refused, while "Locker"
    // passes. The view points into lowered, which must outlive it.
    const std::string_view first_word =
        std::string_view(lowered).substr(0, std::string_view(lowered).find_first_of(" \t"));
    for (std::string_view word : kCommandWords) {
        if (first_word == word) {
            return "A name cannot start with the command word \"" + std::string(word) + "\".";
        }
    }
    for (int other = 1; other <= kMatrixPorts; ++other) {
        // The input's own entry is skipped, so saving a name unchanged is not reported as a
        // duplicate.
        if (other != input && same_name(names.names[static_cast<std::size_t>(other - 1)], text)) {
            return "Input " + std::to_string(other) + " already has this name.";
        }
    }
    return std::nullopt;
}

// Checks in input order, so a duplicate is reported at its lower input: if 2 and 5 share a name,
// the result is input 2 with "Input 5 already has this name."
std::optional<InputNameProblem> first_input_name_problem(const InputNames& names) {
    for (int input = 1; input <= kMatrixPorts; ++input) {
        const std::string& name = names.names[static_cast<std::size_t>(input - 1)];
        if (auto problem = input_name_problem(names, input, name)) {
            return InputNameProblem{input, *problem};
        }
    }
    return std::nullopt;
}

std::optional<int> input_named(const InputNames& names, std::string_view text) {
    if (trim_blanks(text).empty()) {
        return std::nullopt;
    }
    // The lowest matching input wins if the names hold duplicates.
    for (int input = 1; input <= kMatrixPorts; ++input) {
        const std::string& name = names.names[static_cast<std::size_t>(input - 1)];
        if (!trim_blanks(name).empty() && same_name(name, text)) {
            return input;
        }
    }
    return std::nullopt;
}

std::string input_label(const InputNames& names, int input) {
    const std::string number = "input " + std::to_string(input);
    // Guards the array index below; an input out of range still gets a readable label, such as
    // "input 0".
    if (input < 1 || input > kMatrixPorts) {
        return number;
    }
    const std::string_view name = trim_blanks(names.names[static_cast<std::size_t>(input - 1)]);
    if (name.empty()) {
        return number;
    }
    // Input 3 named "Cam" becomes "Cam (input 3)".
    return std::string(name) + " (" + number + ")";
}

}  // namespace kv
