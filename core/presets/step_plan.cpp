/*
 * Compares what a unit is known to hold with a preset, or with the two sides of a recorded step,
 * and works out only what has to change. A matrix plan is a row of inputs, which plan_commands
 * turns into routing commands. A multiviewer plan is a whole target state that passes through
 * keep_the_lock before it is returned and is later set against the known state to get commands.
 * Nothing here sends anything or keeps state between calls, so a plan is only as current as the
 * `known` passed in. The describe functions put the same data into words.
 */
#include "presets/step_plan.h"

#include <algorithm>

#include "backup/snapshot_diff.h"

namespace kv::presets {
namespace {

// 0 stands for "no input" in a row, so it is refused along with numbers above the port count.
bool is_input(std::uint8_t input) {
    return input >= 1 && input <= kMatrixPorts;
}

bool all_wanted(const MatrixRow& wanted) {
    return std::all_of(wanted.begin(), wanted.end(), [](std::uint8_t in) { return in != 0; });
}

// A row of eight zeros passes as well, so plan_commands asks all_wanted first.
bool one_input(const MatrixRow& wanted) {
    return std::all_of(wanted.begin(), wanted.end(),
                       [&](std::uint8_t in) { return in == wanted[0]; });
}

// A 0 anywhere fails the test, so a partial plan never counts as one-to-one.
bool own_inputs(const MatrixRow& wanted) {
    for (std::size_t k = 0; k < wanted.size(); ++k) {
        if (wanted[k] != k + 1) {
            return false;
        }
    }
    return true;
}

// One field of an undo or a redo: the `to` side where the unit still holds
// the `from` side; left out, named, where someone changed it since.
template <typename T>
void plan_field(const T& known, const T& from, const T& to, T& target, const std::string& name,
                std::vector<std::string>& left_out) {
    // A field the step never touched, or one already at its goal, is no conflict and goes
    // unreported. With from 1 and to 2: known 2 ends here, known 1 sets the target to 2, and known
    // 3 is named as left out.
    if (from == to || known == to) {
        return;
    }
    if (known == from) {
        target = to;
        return;
    }
    // The target is not written here, so it keeps the known value the caller started it with.
    left_out.push_back(name + " (changed since)");
}

struct UnitField {
    const char* name;
    std::uint8_t backup::MultiviewSnapshot::*member;
};

// These names end up in the left-out texts. The colour page's two choices are not listed, so an
// undo or redo leaves them as known.
constexpr UnitField kUnitFields[] = {
    {"layout_windows", &backup::MultiviewSnapshot::layout},
    {"resolution", &backup::MultiviewSnapshot::resolution},
    {"resolution_display", &backup::MultiviewSnapshot::resolution_display},
    {"umd_display", &backup::MultiviewSnapshot::umd_display},
    {"audio_meter", &backup::MultiviewSnapshot::audio_meter},
    {"audio_source", &backup::MultiviewSnapshot::audio_source},
    {"border", &backup::MultiviewSnapshot::border},
    {"lock", &backup::MultiviewSnapshot::lock},
};

struct ColourField {
    const char* name;
    std::uint8_t backup::WindowSettings::*member;
};

constexpr ColourField kColourFields[] = {
    {"umd_text_color", &backup::WindowSettings::umd_text_color},
    {"umd_back_color", &backup::WindowSettings::umd_back_color},
    {"resolution_text_color", &backup::WindowSettings::resolution_text_color},
    {"resolution_back_color", &backup::WindowSettings::resolution_back_color},
};

// Windows count from 1 in words: index 2 with "source" gives "window 3 source".
std::string window_field(std::size_t index, const char* name) {
    return "window " + std::to_string(index + 1) + " " + name;
}

// The lock is never opened for a recall or an undo: while it is on, the unit's
// layout stays, and so does the lock.
void keep_the_lock(const backup::MultiviewSnapshot& known, MultiviewPlan& plan) {
    // The known lock decides, not the planned one: a plan that turns the lock on may still change
    // the layout of an unlocked unit.
    if (known.lock == 0) {
        return;
    }
    if (plan.target.layout != known.layout) {
        plan.target.layout = known.layout;
        plan.left_out.push_back("layout_windows (the unit is locked)");
        plan.held_by_lock = true;
    }
    if (plan.target.lock == 0) {
        plan.target.lock = known.lock;
        plan.left_out.push_back("lock off (recall and undo never unlock the unit)");
        plan.held_by_lock = true;
    }
}

}  // namespace

MatrixPlan plan_matrix_recall(const MatrixRow& known, const MatrixRow& preset) {
    MatrixPlan plan;
    // The wanted row starts as zeros, so a skipped output is left alone. Known 1, 2, 3 against
    // preset 1, 5, 0 gives wanted 0, 5, 0 for those outputs.
    for (std::size_t k = 0; k < preset.size(); ++k) {
        if (is_input(preset[k]) && preset[k] != known[k]) {
            plan.wanted[k] = preset[k];
        }
    }
    return plan;
}

MatrixPlan plan_matrix_step(const MatrixRow& known, const MatrixRow& from, const MatrixRow& to) {
    MatrixPlan plan;
    for (std::size_t k = 0; k < to.size(); ++k) {
        if (from[k] == to[k] || !is_input(to[k]) || known[k] == to[k]) {
            continue;
        }
        // An output already on the `to` side was skipped above, so only a third value counts as
        // someone else's change. With from 3 and to 5, known 3 gives wanted 5, while known 2 is
        // listed as left alone with input 2.
        if (known[k] == from[k]) {
            plan.wanted[k] = to[k];
        } else {
            plan.left_alone.push_back({static_cast<std::uint8_t>(k + 1), known[k]});
        }
    }
    return plan;
}

std::vector<backup::MatrixCommand> plan_commands(const MatrixRow& wanted) {
    using backup::MatrixAction;
    // The whole-unit commands move all eight outputs, so a single 0 in the row rules them out.
    // Eight 3s give one OneToAll with input 3, but 3, 3 and six 0s give a route of input 3 to
    // outputs 1 and 2.
    if (all_wanted(wanted) && one_input(wanted)) {
        return {{MatrixAction::OneToAll, wanted[0], {}}};
    }
    if (own_inputs(wanted)) {
        return {{MatrixAction::OneToOne, 0, {}}};
    }
    std::vector<backup::MatrixCommand> out;
    // The two ascending loops give the promised order. An entry outside 1..8 matches no input and
    // yields no command.
    for (std::uint8_t input = 1; input <= kMatrixPorts; ++input) {
        backup::MatrixCommand route{MatrixAction::Route, input, {}};
        for (std::size_t k = 0; k < wanted.size(); ++k) {
            if (wanted[k] == input) {
                route.outputs.push_back(static_cast<std::uint8_t>(k + 1));
            }
        }
        if (!route.outputs.empty()) {
            out.push_back(std::move(route));
        }
    }
    return out;
}

std::string describe_left_alone(const std::vector<OutputLeftAlone>& outputs) {
    std::string text;
    for (const OutputLeftAlone& o : outputs) {
        if (!text.empty()) {
            text += ", ";
        }
        text += "output " + std::to_string(o.output);
        // `now` can be 0 when no input is known, and then no number is named.
        text += is_input(o.now)
                    ? " (changed since: it carries input " + std::to_string(o.now) + " now)"
                    : " (changed since)";
    }
    return text;
}

MultiviewPlan plan_multiview_recall(const backup::MultiviewSnapshot& known,
                                    const backup::MultiviewSnapshot& preset) {
    MultiviewPlan plan;
    plan.target = preset;
    plan.target.umd_color_channel = known.umd_color_channel;
    plan.target.resolution_color_window = known.resolution_color_window;
    for (std::size_t k = 0; k < preset.windows.size(); ++k) {
        // Taking over the known source makes both sides equal, so this window's source does not
        // count as a change.
        if (preset.windows[k].source == 0) {
            plan.target.windows[k].source = known.windows[k].source;
        }
    }
    // Runs last because it compares the finished target with the known state.
    keep_the_lock(known, plan);
    return plan;
}

MultiviewPlan plan_multiview_step(const backup::MultiviewSnapshot& known,
                                  const backup::MultiviewSnapshot& from,
                                  const backup::MultiviewSnapshot& to) {
    MultiviewPlan plan;
    // Starting from the known state means a field the loops leave alone shows no difference.
    plan.target = known;
    for (const UnitField& f : kUnitFields) {
        plan_field(known.*f.member, from.*f.member, to.*f.member, plan.target.*f.member, f.name,
                   plan.left_out);
    }
    for (std::size_t k = 0; k < to.windows.size(); ++k) {
        const backup::WindowSettings& a = from.windows[k];
        const backup::WindowSettings& b = to.windows[k];
        const backup::WindowSettings& now = known.windows[k];
        backup::WindowSettings& target = plan.target.windows[k];
        // A 0 on the `to` side gives no source to go back to, so it is passed over without being
        // reported.
        if (b.source != 0) {
            plan_field(now.source, a.source, b.source, target.source, window_field(k, "source"),
                       plan.left_out);
        }
        plan_field(now.umd_text, a.umd_text, b.umd_text, target.umd_text,
                   window_field(k, "umd_text"), plan.left_out);
        for (const ColourField& f : kColourFields) {
            plan_field(now.*f.member, a.*f.member, b.*f.member, target.*f.member,
                       window_field(k, f.name), plan.left_out);
        }
    }
    // Undoing a lock shows why this follows the fields: with known 1, from 1 and to 0, the loop
    // sets the target lock to 0, and this call puts it back to 1 and reports it.
    keep_the_lock(known, plan);
    return plan;
}

std::vector<backup::MultiviewCommand> plan_commands(const backup::MultiviewSnapshot& known,
                                                    const MultiviewPlan& plan) {
    return backup::multiview_commands_under_lock(known, plan.target);
}

namespace {

std::string describe_routes(const MatrixRow& before, const MatrixRow& after) {
    // Only moved outputs are kept, and plan_commands groups them. If all outputs now carry 3 but
    // one already did, its entry stays 0 and the text names routes, not one-to-all.
    MatrixRow changed{};
    for (std::size_t k = 0; k < after.size(); ++k) {
        if (after[k] != before[k] && is_input(after[k])) {
            changed[k] = after[k];
        }
    }
    std::string text;
    for (const backup::MatrixCommand& command : plan_commands(changed)) {
        text += (text.empty() ? "" : "; ") + backup::describe(command);
    }
    return text.empty() ? "no route" : text;
}

std::string describe_fields(const backup::MultiviewSnapshot& before,
                            const backup::MultiviewSnapshot& after) {
    constexpr std::size_t kNamed = 3;
    const auto changes = backup::multiview_changes(before, after);
    std::string text;
    for (std::size_t i = 0; i < changes.size() && i < kNamed; ++i) {
        text += (i == 0 ? "" : ", ") + changes[i].field;
    }
    // Five changes give three names followed by " and 2 more".
    if (changes.size() > kNamed) {
        text += " and " + std::to_string(changes.size() - kNamed) + " more";
    }
    return text.empty() ? "no setting" : text;
}

}  // namespace

std::string describe_change(const DeviceSnapshot& before, const DeviceSnapshot& after) {
    const auto* a = std::get_if<backup::MatrixSnapshot>(&before);
    const auto* b = std::get_if<backup::MatrixSnapshot>(&after);
    // Both sides must hold the same kind of snapshot; a mixed pair falls through to the general
    // words at the end.
    if (a != nullptr && b != nullptr) {
        return describe_routes(a->routes, b->routes);
    }
    const auto* c = std::get_if<backup::MultiviewSnapshot>(&before);
    const auto* d = std::get_if<backup::MultiviewSnapshot>(&after);
    if (c != nullptr && d != nullptr) {
        return describe_fields(*c, *d);
    }
    return "a change";
}

}  // namespace kv::presets
