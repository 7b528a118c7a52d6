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

// The unit-wide fields, in the order their commands go out.
struct UnitField {
    const char* name;
    MultiviewSetting setting;
    std::uint8_t MultiviewSnapshot::*member;
    std::string (*text)(int);
};

std::string number_text(int value) {
    return std::to_string(value);
}

std::string switch_text(int value) {
    return on_off_text(value);
}

std::string windows_text(int layout_index) {
    return std::to_string(layout_windows(layout_index));
}

constexpr UnitField kUnitFields[] = {
    {"layout_windows", MultiviewSetting::Layout, &MultiviewSnapshot::layout, &windows_text},
    {"resolution", MultiviewSetting::Resolution, &MultiviewSnapshot::resolution, &resolution_text},
    {"resolution_display", MultiviewSetting::ResolutionDisplay,
     &MultiviewSnapshot::resolution_display, &switch_text},
    {"umd_display", MultiviewSetting::UmdDisplay, &MultiviewSnapshot::umd_display, &switch_text},
    {"audio_meter", MultiviewSetting::AudioMeter, &MultiviewSnapshot::audio_meter, &switch_text},
    {"audio_source", MultiviewSetting::AudioSource, &MultiviewSnapshot::audio_source, &number_text},
    {"border", MultiviewSetting::Border, &MultiviewSnapshot::border, &switch_text},
};

std::string window_field(std::size_t index, const char* name) {
    return "window " + std::to_string(index + 1) + " " + name;
}

bool source_changes(const WindowSettings& from, const WindowSettings& to) {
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
        if (from.*f.member != to.*f.member) {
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
    for (std::size_t k = 0; k < to.windows.size(); ++k) {
        if (from.windows[k].umd_text != to.windows[k].umd_text) {
            out.push_back({MultiviewSetting::UmdText, static_cast<std::uint8_t>(k + 1), 0,
                           to.windows[k].umd_text});
        }
    }
    for (const ColourField& f : kColourFields) {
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
        if (from.*f.member != to.*f.member) {
            out.push_back({f.name, f.text(from.*f.member), f.text(to.*f.member)});
        }
    }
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
        if (a.umd_text != b.umd_text) {
            out.push_back({window_field(k, "umd_text"), quoted(a.umd_text), quoted(b.umd_text)});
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
            changed.push_back(static_cast<std::uint8_t>(k + 1));
        }
    }
    if (changed.empty()) {
        return {};
    }
    const std::uint8_t first = to.routes[0];
    const bool one_input = first != 0 && std::all_of(to.routes.begin(), to.routes.end(),
                                                     [&](std::uint8_t in) { return in == first; });
    if (one_input && changed.size() > 1) {
        return {{MatrixAction::OneToAll, first, {}}};
    }
    bool own_inputs = true;
    for (std::size_t k = 0; k < to.routes.size(); ++k) {
        own_inputs = own_inputs && to.routes[k] == k + 1;
    }
    if (own_inputs && changed.size() > 1) {
        return {{MatrixAction::OneToOne, 0, {}}};
    }
    std::vector<MatrixCommand> out;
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
    std::vector<MultiviewCommand> settings = setting_commands(from, to);
    std::vector<MultiviewCommand> out;
    std::uint8_t lock = from.lock;
    if (lock != 0 && !settings.empty()) {
        // A locked unit may refuse changes; it is locked again at the end.
        out.push_back({MultiviewSetting::Lock, 0, 0, {}});
        lock = 0;
    }
    out.insert(out.end(), settings.begin(), settings.end());
    if (lock != to.lock) {
        out.push_back({MultiviewSetting::Lock, 0, to.lock, {}});
    }
    return out;
}

std::vector<MultiviewCommand> multiview_commands_under_lock(const MultiviewSnapshot& from,
                                                            const MultiviewSnapshot& to) {
    std::vector<MultiviewCommand> out = setting_commands(from, to);
    if (from.lock != to.lock) {
        out.push_back({MultiviewSetting::Lock, 0, to.lock, {}});
    }
    return out;
}

}  // namespace kv::backup
