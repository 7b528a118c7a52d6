#include "verify/multiview_compare.h"

#include <algorithm>

#include "multiview/multiview_read_back.h"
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

std::string layout_text(int index) {
    if (const auto windows = window_count_of_layout(index)) {
        return std::to_string(*windows) + " windows";
    }
    return "index " + std::to_string(index);
}

std::string resolution_text(int index) {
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

struct UnitField {
    const char* name;
    std::size_t at;
    Names text;
};

constexpr UnitField kUnitFields[] = {
    {"layout", mv::ventalis_mode_type, layout_text},
    {"resolution", mv::ventalis_resolution_type, resolution_text},
    {"resolution text", mv::ventalis_resolution_enable, on_off_text},
    {"umd", mv::ventalis_umd_enable, on_off_text},
    {"audio meter", mv::ventalis_audio_meter_enable, on_off_text},
    {"audio source", mv::ventalis_audio_source_channel, number_text},
    {"border", mv::ventalis_border_enable, on_off_text},
    {"lock", mv::ventalis_lock_state, on_off_text},
};

struct WindowField {
    const char* name;
    std::size_t at;
};

constexpr WindowField kColourFields[] = {
    {"umd text colour", mv::ventalis_umd_text_color},
    {"umd background colour", mv::ventalis_umd_back_color},
    {"resolution text colour", mv::ventalis_resolution_text_color},
    {"resolution background colour", mv::ventalis_resolution_back_color},
};

}  // namespace

MultiviewSnapshot snapshot_multiview(const MainState& state) {
    MultiviewSnapshot snapshot;
    snapshot.record = state.m_all_16_view_page_data;
    snapshot.umd = state.m_umd_string;
    std::copy_n(state.m_window_source.begin(), snapshot.sources.size(), snapshot.sources.begin());
    return snapshot;
}

std::vector<MultiviewDifference> multiview_differences(const MultiviewSnapshot& expected,
                                                       const MultiviewSnapshot& reported) {
    std::vector<MultiviewDifference> out;
    for (const UnitField& f : kUnitFields) {
        const int want = expected.record[f.at];
        const int got = reported.record[f.at];
        if (want != got) {
            out.push_back({f.name, 0, f.text(want), f.text(got)});
        }
    }
    for (int k = 1; k <= mv::kWindows; ++k) {
        const auto w = static_cast<std::size_t>(k - 1);
        if (expected.sources[w] != reported.sources[w]) {
            out.push_back(
                {"source", k, source_text(expected.sources[w]), source_text(reported.sources[w])});
        }
        if (expected.umd[w] != reported.umd[w]) {
            out.push_back(
                {"umd text", k, utf16_to_utf8(expected.umd[w]), utf16_to_utf8(reported.umd[w])});
        }
        for (const WindowField& f : kColourFields) {
            const int want = expected.record[f.at + w];
            const int got = reported.record[f.at + w];
            if (want != got) {
                out.push_back({f.name, k, colour_text(want), colour_text(got)});
            }
        }
    }
    return out;
}

std::optional<std::vector<MultiviewDifference>> verify_multiview(
    MainState& state, const Services& services, const MultiviewSnapshot& expected) {
    if (!read_back_multiview(state, services)) {
        return std::nullopt;
    }
    auto differences = multiview_differences(expected, snapshot_multiview(state));
    if (!differences.empty() && services.take_events) {
        services.take_events->recall_differs(differences);
    }
    return differences;
}

}  // namespace kv
