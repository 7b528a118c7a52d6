/*
 * Compares two snapshots and gives either a readable list of the fields that differ or the
 * commands that bring a unit from the first state to the second. For the multiviewer both results
 * walk the same tables of unit fields and colours, so a row added to a table reaches the listing
 * and the commands alike. Window sources and matrix routes each have one shared test for what
 * counts as a change. The lock stays out of the tables, because its place among the commands
 * depends on whether other commands are sent. No state is kept between calls.
 */
#include "backup/snapshot_diff.h"

#include <algorithm>
#include <functional>

#include "backup/field_text.h"
#include "protocol/multiview_record.h"

namespace kv::backup {
namespace {

// The four per-window colours with their field names and setting.
struct ColourField {
    const char* name;
    MultiviewSetting setting;
    // A pointer to the member lets one loop handle all four colours, both when listing changes and
    // when building commands.
    std::uint8_t WindowSettings::*member;
};

constexpr ColourField kColourFields[] = {
    {"umd_text_color", MultiviewSetting::UmdTextColor, &WindowSettings::umd_text_color},
    {"umd_back_color", MultiviewSetting::UmdBackColor, &WindowSettings::umd_back_color},
    {"resolution_text_color", MultiviewSetting::ResolutionTextColor,
     &WindowSettings::resolution_text_color},
    {"resolution_back_color", MultiviewSetting::ResolutionBackColor,
     &WindowSettings::resolution_back_color},
};

// The unit-wide fields, in the order their commands go out. `value` is what
// is compared, in the unit's own terms, so a value no table holds differs
// from every value one does; `known` says whether a command can set it.
struct UnitField {
    const char* name;
    MultiviewSetting setting;
    // The byte that goes into the command. Layout and resolution are compared through `value` but
    // sent through this member, so the two must not be swapped.
    std::uint8_t MultiviewSnapshot::*member;
    int (*value)(const MultiviewSnapshot&);
    std::string (*text)(const MultiviewSnapshot&);
    bool (*known)(const MultiviewSnapshot&);
};

template <std::uint8_t MultiviewSnapshot::*member>
int plain_value(const MultiviewSnapshot& s) {
    return s.*member;
}

template <std::uint8_t MultiviewSnapshot::*member>
std::string number_text(const MultiviewSnapshot& s) {
    return std::to_string(s.*member);
}

template <std::uint8_t MultiviewSnapshot::*member>
std::string switch_text(const MultiviewSnapshot& s) {
    return on_off_text(s.*member);
}

bool always_known(const MultiviewSnapshot&) {
    return true;
}

std::string windows_text(const MultiviewSnapshot& s) {
    if (s.unknown_window_count) {
        return std::to_string(*s.unknown_window_count) + " (no layout this program knows)";
    }
    return std::to_string(layout_windows(s.layout));
}

bool layout_known(const MultiviewSnapshot& s) {
    return !s.unknown_window_count;
}

std::string resolution_words(const MultiviewSnapshot& s) {
    if (s.unknown_resolution_code) {
        return "code " + std::to_string(*s.unknown_resolution_code) +
               " (no resolution this program knows)";
    }
    return resolution_text(s.resolution);
}

bool resolution_known(const MultiviewSnapshot& s) {
    return !s.unknown_resolution_code;
}

// The row order is both the sending order in setting_commands and the listing order in
// multiview_changes, so moving a row changes both.
constexpr UnitField kUnitFields[] = {
    {"layout_windows", MultiviewSetting::Layout, &MultiviewSnapshot::layout, &reported_window_count,
     &windows_text, &layout_known},
    {"resolution", MultiviewSetting::Resolution, &MultiviewSnapshot::resolution,
     &reported_resolution_code, &resolution_words, &resolution_known},
    {"resolution_display", MultiviewSetting::ResolutionDisplay,
     &MultiviewSnapshot::resolution_display, &plain_value<&MultiviewSnapshot::resolution_display>,
     &switch_text<&MultiviewSnapshot::resolution_display>, &always_known},
    {"umd_display", MultiviewSetting::UmdDisplay, &MultiviewSnapshot::umd_display,
     &plain_value<&MultiviewSnapshot::umd_display>, &switch_text<&MultiviewSnapshot::umd_display>,
     &always_known},
    {"audio_meter", MultiviewSetting::AudioMeter, &MultiviewSnapshot::audio_meter,
     &plain_value<&MultiviewSnapshot::audio_meter>, &switch_text<&MultiviewSnapshot::audio_meter>,
     &always_known},
    {"audio_source", MultiviewSetting::AudioSource, &MultiviewSnapshot::audio_source,
     &plain_value<&MultiviewSnapshot::audio_source>, &number_text<&MultiviewSnapshot::audio_source>,
     &always_known},
    {"border", MultiviewSetting::Border, &MultiviewSnapshot::border,
     &plain_value<&MultiviewSnapshot::border>, &switch_text<&MultiviewSnapshot::border>,
     &always_known},
};

// A slot that sent no text differs from every text, and from another slot
// length.
bool umd_differs(const WindowSettings& a, const WindowSettings& b) {
    // When both slots hold a text, both lengths are empty and the text decides. Two slots without
    // text, of lengths 10 and 12, differ by length alone.
    return a.umd_text_length != b.umd_text_length || a.umd_text != b.umd_text;
}

std::string umd_words(const WindowSettings& w) {
    if (w.umd_text_length) {
        return "no text (slot length " + std::to_string(*w.umd_text_length) + ")";
    }
    return quoted(w.umd_text);
}

std::string window_field(std::size_t index, const char* name) {
    // Windows are numbered from 1 for people: index 2 with "umd_text" gives "window 3 umd_text".
    return "window " + std::to_string(index + 1) + " " + name;
}

bool source_changes(const WindowSettings& from, const WindowSettings& to) {
    // The test is one-sided: going from 0 to 3 is a change, going from 3 to 0 is not.
    return to.source != 0 && to.source != from.source;
}

bool route_changes(const MatrixSnapshot& from, const MatrixSnapshot& to, std::size_t k) {
    return to.routes[k] != 0 && to.routes[k] != from.routes[k];
}

// Every command except the lock's, in sending order.
std::vector<MultiviewCommand> setting_commands(const MultiviewSnapshot& from,
                                               const MultiviewSnapshot& to) {
    std::vector<MultiviewCommand> out;
    for (const UnitField& f : kUnitFields) {
        // A value no table holds is never sent: no command can say it.
        if (f.value(from) != f.value(to) && f.known(to)) {
            // Window number 0 addresses the whole unit. A field skipped here because its target is
            // unknown is still listed by multiview_changes, so a listed change can have no
            // command.
            out.push_back({f.setting, 0, to.*f.member, {}});
        }
    }
    for (std::size_t k = 0; k < to.windows.size(); ++k) {
        if (source_changes(from.windows[k], to.windows[k])) {
            out.push_back({MultiviewSetting::WindowSource,
                           static_cast<std::uint8_t>(k + 1),
                           to.windows[k].source,
                           {}});
        }
    }
    // A separate loop from the sources, so that every source command comes before the first text
    // command.
    for (std::size_t k = 0; k < to.windows.size(); ++k) {
        // A target slot without text has nothing to send, even though it counts as a difference in
        // the listing.
        if (umd_differs(from.windows[k], to.windows[k]) && !to.windows[k].umd_text_length) {
            out.push_back({MultiviewSetting::UmdText, static_cast<std::uint8_t>(k + 1), 0,
                           to.windows[k].umd_text});
        }
    }
    for (const ColourField& f : kColourFields) {
        // Zero-based indexes of the windows whose colour differs; 1 is added only when a command
        // is built.
        std::vector<std::size_t> changed;
        for (std::size_t k = 0; k < to.windows.size(); ++k) {
            if (from.windows[k].*f.member != to.windows[k].*f.member) {
                changed.push_back(k);
            }
        }
        const std::uint8_t first = to.windows[0].*f.member;
        const bool uniform =
            std::all_of(to.windows.begin(), to.windows.end(),
                        [&](const WindowSettings& w) { return w.*f.member == first; });
        // If the target is White everywhere and three windows differ, one command for window 0
        // replaces three. If only one window differs, the loop below sends a single command as
        // well, and it touches just that window.
        if (uniform && changed.size() > 1) {
            out.push_back({f.setting, 0, first, {}});
            continue;
        }
        for (std::size_t k : changed) {
            out.push_back(
                {f.setting, static_cast<std::uint8_t>(k + 1), to.windows[k].*f.member, {}});
        }
    }
    return out;
}

}  // namespace

std::vector<FieldChange> matrix_changes(const MatrixSnapshot& from, const MatrixSnapshot& to) {
    std::vector<FieldChange> out;
    for (std::size_t k = 0; k < to.routes.size(); ++k) {
        if (route_changes(from, to, k)) {
            out.push_back({"output " + std::to_string(k + 1), std::to_string(from.routes[k]),
                           std::to_string(to.routes[k])});
        }
    }
    return out;
}

std::vector<FieldChange> multiview_changes(const MultiviewSnapshot& from,
                                           const MultiviewSnapshot& to) {
    std::vector<FieldChange> out;
    for (const UnitField& f : kUnitFields) {
        if (f.value(from) != f.value(to)) {
            out.push_back({f.name, f.text(from), f.text(to)});
        }
    }
    // Listed between the unit-wide fields and the windows, whereas its commands go at the ends of
    // the sequence.
    if (from.lock != to.lock) {
        out.push_back({"lock", on_off_text(from.lock), on_off_text(to.lock)});
    }
    for (std::size_t k = 0; k < to.windows.size(); ++k) {
        const WindowSettings& a = from.windows[k];
        const WindowSettings& b = to.windows[k];
        if (source_changes(a, b)) {
            out.push_back(
                {window_field(k, "source"), std::to_string(a.source), std::to_string(b.source)});
        }
        if (umd_differs(a, b)) {
            out.push_back({window_field(k, "umd_text"), umd_words(a), umd_words(b)});
        }
        for (const ColourField& f : kColourFields) {
            if (a.*f.member != b.*f.member) {
                out.push_back(
                    {window_field(k, f.name), colour_text(a.*f.member), colour_text(b.*f.member)});
            }
        }
    }
    return out;
}

std::vector<MatrixCommand> matrix_commands(const MatrixSnapshot& from, const MatrixSnapshot& to) {
    std::vector<std::uint8_t> changed;
    for (std::size_t k = 0; k < to.routes.size(); ++k) {
        if (route_changes(from, to, k)) {
            // Output numbers from 1, in ascending order; the grouping below relies on both.
            changed.push_back(static_cast<std::uint8_t>(k + 1));
        }
    }
    if (changed.empty()) {
        return {};
    }
    const std::uint8_t first = to.routes[0];
    // Either shortcut below would set every output. Both need every target route to be nonzero, so
    // an output whose route is not known in `to` is never overwritten by them.
    const bool one_input = first != 0 && std::all_of(to.routes.begin(), to.routes.end(),
                                                     [&](std::uint8_t in) { return in == first; });
    // With a single changed output a plain route command does the job and leaves the other outputs
    // alone.
    if (one_input && changed.size() > 1) {
        return {{MatrixAction::OneToAll, first, {}}};
    }
    bool own_inputs = true;
    for (std::size_t k = 0; k < to.routes.size(); ++k) {
        // Holds only when output 1 takes input 1, output 2 takes input 2 and so on; `k` is
        // zero-based, hence the + 1.
        own_inputs = own_inputs && to.routes[k] == k + 1;
    }
    if (own_inputs && changed.size() > 1) {
        return {{MatrixAction::OneToOne, 0, {}}};
    }
    std::vector<MatrixCommand> out;
    // One command per input that gains outputs. If output 1 changes to input 4 and outputs 2 and 5
    // change to input 3, this gives input 3 with outputs 2 and 5, then input 4 with output 1.
    for (std::uint8_t input = 1; input <= kMatrixPorts; ++input) {
        MatrixCommand route{MatrixAction::Route, input, {}};
        for (std::uint8_t output : changed) {
            if (to.routes[output - 1] == input) {
                route.outputs.push_back(output);
            }
        }
        if (!route.outputs.empty()) {
            out.push_back(route);
        }
    }
    return out;
}

std::vector<MultiviewCommand> multiview_commands(const MultiviewSnapshot& from,
                                                 const MultiviewSnapshot& to) {
    // Built before the lock is looked at, because unlocking is only worth a command when there is
    // something to change.
    std::vector<MultiviewCommand> settings = setting_commands(from, to);
    std::vector<MultiviewCommand> out;
    // Follows the state the unit will be in once the commands so far have run, so the last step
    // compares against that and not against `from`.
    std::uint8_t lock = from.lock;
    if (lock != 0 && !settings.empty()) {
        // A locked unit may refuse changes; it is locked again at the end.
        out.push_back({MultiviewSetting::Lock, 0, 0, {}});
        lock = 0;
    }
    out.insert(out.end(), settings.begin(), settings.end());
    // From on to on with changes gives unlock, settings, lock. From on to off with changes the
    // unlock has already gone out and nothing is added. From on to off without other changes this
    // is the only command.
    if (lock != to.lock) {
        out.push_back({MultiviewSetting::Lock, 0, to.lock, {}});
    }
    return out;
}

std::vector<MultiviewCommand> multiview_commands_under_lock(const MultiviewSnapshot& from,
                                                            const MultiviewSnapshot& to) {
    std::vector<MultiviewCommand> out = setting_commands(from, to);
    // Compares with `from` directly, since nothing was unlocked on the way: from on to on gives no
    // lock command, whatever else changes.
    if (from.lock != to.lock) {
        out.push_back({MultiviewSetting::Lock, 0, to.lock, {}});
    }
    return out;
}

}  // namespace kv::backup
