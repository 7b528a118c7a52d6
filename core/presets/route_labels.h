#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devices/device_record.h"
#include "protocol/matrix_texts.h"
#include "session/device_session.h"

namespace kv::presets {

// The switcher's input names, UTF-8, input k at k - 1.
using InputNames = std::array<std::string, kMatrixPorts>;

// "IN 1" .. "IN 8".
InputNames default_input_names();

// Window `window` (1..16) of the tied multiviewer shows output `output` (1..8).
struct LabelTie {
    std::uint8_t window = 0;
    std::uint8_t output = 0;

    friend bool operator==(const LabelTie&, const LabelTie&) = default;
};

// Which multiviewer windows follow which outputs of which switcher.
struct LabelTies {
    std::string switcher_address;  // the switcher's address; empty: any switcher
    DeviceTarget multiviewer;      // no device: labels follow nowhere
    std::vector<LabelTie> ties;
};

// One UMD text for one window.
struct WindowLabel {
    std::uint8_t window = 0;
    std::u16string text;

    friend bool operator==(const WindowLabel&, const WindowLabel&) = default;
};

// Whether a tie is in range: window 1..16, output 1..8.
bool valid_tie(const LabelTie& tie);

// The name of an input as a label: at most 16 UTF-16 code units; an input
// outside 1..8, a name that is not UTF-8 or one whose label would hold a control
// character (protocol/umd_label.h) gives none.
std::optional<std::u16string> label_text(const InputNames& names, std::uint8_t input);

// What each window of the tied multiviewer was last told (window k at k - 1);
// none where the panel does not know.
using LabelsSent = std::array<std::optional<std::u16string>, 16>;

// The labels the routes call for that the windows were not already told: one
// per tie (the first tie of a window wins) whose output carries a known input
// and whose window was last told something else or nothing, with that input's
// name, in the ties' order. An output with no known input (0) leaves its
// windows as they are.
std::vector<WindowLabel> labels_due(const MatrixRow& routes, const std::vector<LabelTie>& ties,
                                    const InputNames& names, const LabelsSent& sent);

// Every tied window's label for the routes as they stand.
std::vector<WindowLabel> labels_for_routes(const MatrixRow& routes,
                                           const std::vector<LabelTie>& ties,
                                           const InputNames& names);

// Whether routes of the switcher at `switcher` should move these ties' labels.
bool ties_follow(const LabelTies& ties, const std::optional<DeviceTarget>& switcher);

}  // namespace kv::presets
