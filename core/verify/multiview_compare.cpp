/*
 * Lists where the multiview state a unit reports departs from the expected one, each difference
 * with both values as text. verify_multiview() reads the unit back and passes the reply to the
 * second multiview_differences(), which lays it over a copy of the expected state and lets the
 * first overload compare the two. It then adds entries for reported values that a state cannot
 * hold. Entries are kept in window order, with 0 for the whole unit, and the later insertions rely
 * on that.
 */
#include "verify/multiview_compare.h"

#include <algorithm>

#include "multiview/complete_read_back.h"
#include "multiview/multiview_state.h"
#include "ports/services.h"
#include "protocol/multiview_record.h"
#include "support/utf8.h"
#include "verify/take_events.h"

namespace kv {
namespace {

using Names = std::string (*)(int);

std::string number_text(int value) {
    return std::to_string(value);
}

std::string on_off_text(int value) {
    return value != 0 ? "on" : "off";
}

// An index with no known window count is shown as a raw number, so an odd value can still be told
// apart in the result.
std::string layout_text(int index) {
    if (const auto windows = window_count_of_layout(index)) {
        return std::to_string(*windows) + " windows";
    }
    return "index " + std::to_string(index);
}

std::string resolution_text(int index) {
    // The lower bound matters because a negative index would turn into a huge one in the cast to
    // std::size_t.
    if (index >= 0 && index < mv::kResolutions) {
        return kResolutionTable[static_cast<std::size_t>(index)].name;
    }
    return "index " + std::to_string(index);
}

std::string colour_text(int index) {
    if (index >= 0 && index < mv::kColours) {
        return kColourTable[static_cast<std::size_t>(index)].name;
    }
    return "colour " + std::to_string(index);
}

std::string source_text(int source) {
    return source == 0 ? "none" : "SDI " + std::to_string(source);
}

// Pairs a member pointer with the function that words its value, so one loop can compare every
// row. The member has to be a std::uint8_t.
struct UnitField {
    const char* name;
    std::uint8_t MultiviewUnit::*field;
    Names text;
};

// Differences come out in the order of these rows.
constexpr UnitField kUnitFields[] = {
    {"layout", &MultiviewUnit::layout, layout_text},
    {"resolution", &MultiviewUnit::resolution, resolution_text},
    {"resolution text", &MultiviewUnit::resolution_display, on_off_text},
    {"umd", &MultiviewUnit::umd_display, on_off_text},
    {"audio meter", &MultiviewUnit::audio_meter, on_off_text},
    {"audio source", &MultiviewUnit::audio_source, number_text},
    {"border", &MultiviewUnit::border, on_off_text},
    {"lock", &MultiviewUnit::lock, on_off_text},
};

// Needs no text function, as its rows are all worded by colour_text().
struct WindowField {
    const char* name;
    std::uint8_t WindowState::*field;
};

constexpr WindowField kColourFields[] = {
    {"umd text colour", &WindowState::umd_text_color},
    {"umd background colour", &WindowState::umd_back_color},
    {"resolution text colour", &WindowState::resolution_text_color},
    {"resolution background colour", &WindowState::resolution_back_color},
};

}  // namespace

// Window 0 in an entry means the whole unit; windows count from 1, one above their array index. An
// empty result means that all compared fields agree.
std::vector<MultiviewDifference> multiview_differences(const MultiviewUnit& expected,
                                                       const MultiviewUnit& reported) {
    std::vector<MultiviewDifference> out;
    for (const UnitField& f : kUnitFields) {
        const int want = expected.*f.field;
        const int got = reported.*f.field;
        if (want != got) {
            out.push_back({f.name, 0, f.text(want), f.text(got)});
        }
    }
    for (int k = 1; k <= mv::kWindows; ++k) {
        const WindowState& a = expected.windows[static_cast<std::size_t>(k - 1)];
        const WindowState& b = reported.windows[static_cast<std::size_t>(k - 1)];
        if (a.source != b.source) {
            out.push_back({"source", k, source_text(a.source), source_text(b.source)});
        }
        if (a.umd_text != b.umd_text) {
            // Texts are compared as UTF-16 units and converted to UTF-8 only for the entry.
            out.push_back({"umd text", k, utf16_to_utf8(a.umd_text), utf16_to_utf8(b.umd_text)});
        }
        for (const WindowField& f : kColourFields) {
            const int want = a.*f.field;
            const int got = b.*f.field;
            if (want != got) {
                out.push_back({f.name, k, colour_text(want), colour_text(got)});
            }
        }
    }
    return out;
}

std::vector<MultiviewDifference> multiview_differences(const MultiviewUnit& expected,
                                                       const CompleteAllDataReply& reported) {
    // The fields a table holds compare as the page would show them; the rest
    // are told in the unit's own terms and differ from whatever was expected.
    MultiviewUnit shown = expected;
    // Starting from a copy of the expected state means that whatever the reply does not change
    // compares as equal and gives no entry. The checks below add what would go unnoticed that way.
    apply_all_16_view_reply(shown, reported.fields);
    std::vector<MultiviewDifference> out = multiview_differences(expected, shown);
    const AllDataReply& r = reported.fields;
    std::size_t unit_wide = 0;
    if (!layout_of_window_count(r.window_count)) {
        out.insert(out.begin(), {"layout", 0, layout_text(expected.layout),
                                 "window count " + std::to_string(r.window_count)});
        ++unit_wide;
    }
    // unit_wide is 1 only if the layout entry was just put in front, and this entry then follows
    // it; otherwise it becomes the first.
    if (!resolution_of_code(r.resolution_code)) {
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(unit_wide),
                   {"resolution", 0, resolution_text(expected.resolution),
                    "code " + std::to_string(r.resolution_code)});
    }
    for (int k = 1; k <= mv::kWindows; ++k) {
        const auto w = static_cast<std::size_t>(k - 1);
        // A window that came with a text was already compared above.
        if (r.umd_text[w]) {
            continue;
        }
        // After the window's source, before its colours, as the fields go.
        auto at = std::find_if(out.begin(), out.end(), [k](const MultiviewDifference& d) {
            return d.window > k || (d.window == k && d.field != "source");
        });
        out.insert(at,
                   {"umd text", k, utf16_to_utf8(expected.windows[w].umd_text),
                    "no text (slot length " + std::to_string(reported.umd_text_length[w]) + ")"});
    }
    return out;
}

// nullopt means the state could not be read back, which callers must keep apart from an empty
// list, where nothing differs.
std::optional<std::vector<MultiviewDifference>> verify_multiview(DeviceSession& unit,
                                                                 const MultiviewUnit& expected) {
    const CompleteReadBack read = read_back_complete_multiview(unit);
    // read.reply is dereferenced below, so this test has to come first.
    if (!read.taken()) {
        return std::nullopt;
    }
    auto differences = multiview_differences(expected, *read.reply);
    const Services& services = unit.services();
    // take_events may be unset, and it is told only when something differs.
    if (!differences.empty() && services.take_events) {
        services.take_events->recall_differs(differences);
    }
    return differences;
}

}  // namespace kv
