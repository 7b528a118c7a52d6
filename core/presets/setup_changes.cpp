/*
 * Lists what a preset's names and ties would change, and converts a preset's names to the form the
 * operator's own names take. Both sides are turned into the words the operator reads and compared
 * as such, so a difference that does not show there gives no entry. The arguments stay unchanged;
 * the caller decides what to apply.
 */
#include "presets/setup_changes.h"

#include "presets/preset_session.h"

namespace kv::presets {
namespace {

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The first tie of a window answers, in the order labels_due follows, so a repeated tie further
// down is not listed as a change.
std::string output_of(const LabelTies& ties, std::uint8_t window) {
    for (const LabelTie& tie : ties.ties) {
        if (tie.window == window) {
            return "OUTPUT " + std::to_string(tie.output);
        }
    }
    return "none";
}

std::string multiviewer_text(const LabelTies& ties) {
    if (!ties.multiviewer.device) {
        return "none";
    }
    // No address is given for a serial line, so tie_changes sees two serial multiviewers as the
    // same.
    if (ties.multiviewer.link == LinkKind::Serial) {
        return "the multiviewer on the serial line";
    }
    return "multiviewer " + std::string(ties.multiviewer.device->address_text());
}

std::string switcher_text(const LabelTies& ties) {
    return ties.switcher_address.empty() ? "any switcher" : ties.switcher_address;
}

}  // namespace

std::vector<backup::FieldChange> name_changes(const kv::InputNames& current,
                                              const InputNames& preset) {
    std::vector<backup::FieldChange> out;
    // Puts the current names in label form, so an unnamed input 3 equals a preset's "IN 3".
    const InputNames now = label_names(current);
    for (std::size_t k = 0; k < now.size(); ++k) {
        if (now[k] != preset[k]) {
            out.push_back(
                {"input " + std::to_string(k + 1) + " name", quoted(now[k]), quoted(preset[k])});
        }
    }
    return out;
}

std::vector<backup::FieldChange> tie_changes(const LabelTies& current, const LabelTies& preset) {
    std::vector<backup::FieldChange> out;
    if (multiviewer_text(current) != multiviewer_text(preset)) {
        out.push_back({"labels go to", multiviewer_text(current), multiviewer_text(preset)});
    }
    if (switcher_text(current) != switcher_text(preset)) {
        out.push_back({"switcher", switcher_text(current), switcher_text(preset)});
    }
    for (std::uint8_t window = 1; window <= 16; ++window) {
        const std::string a = output_of(current, window);
        const std::string b = output_of(preset, window);
        if (a != b) {
            out.push_back({"window " + std::to_string(window) + " follows", a, b});
        }
    }
    return out;
}

std::optional<kv::InputNames> operator_names(const InputNames& preset, std::string* problem) {
    const InputNames defaults = default_input_names();
    kv::InputNames names;
    for (std::size_t k = 0; k < preset.size(); ++k) {
        const std::string name = trimmed_name(preset[k]);
        // Only an input's own default is dropped: "IN 3" leaves input 3 unnamed but stays a real
        // name on input 4.
        names.names[k] = name == defaults[k] ? std::string() : name;
    }
    if (const auto refused = first_input_name_problem(names)) {
        if (problem != nullptr) {
            *problem = "input " + std::to_string(refused->input) + ": " + refused->text;
        }
        return std::nullopt;
    }
    return names;
}

}  // namespace kv::presets
