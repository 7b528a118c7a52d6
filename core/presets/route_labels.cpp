/*
 * Turns routes and ties into the label texts for the tied windows. Both public label functions run
 * through one helper, which skips ties out of range and, given earlier routes, outputs whose input
 * is unchanged. ties_follow is a separate test that callers make first, since the helper knows
 * nothing of devices.
 */
#include "presets/route_labels.h"

#include <algorithm>

#include "multiview/multiview_codec.h"
#include "multiview/multiview_record.h"
#include "support/utf_text.h"

namespace kv::presets {

InputNames default_input_names() {
    InputNames names;
    for (std::size_t k = 0; k < names.size(); ++k) {
        names[k] = "IN " + std::to_string(k + 1);
    }
    return names;
}

bool valid_tie(const LabelTie& tie) {
    return tie.window >= 1 && tie.window <= mv::kWindows && tie.output >= 1 &&
           tie.output <= kMatrixPorts;
}

std::optional<std::u16string> label_text(const InputNames& names, std::uint8_t input) {
    // Rules out 0, the value for no known input, before the subtraction below turns the input into
    // an index.
    if (input < 1 || input > names.size()) {
        return std::nullopt;
    }
    auto text = utf16_of_utf8(names[input - 1u]);
    if (!text) {
        return std::nullopt;
    }
    // Taking the smaller size matters: resizing straight to the limit would pad short names with
    // null characters.
    text->resize(std::min(text->size(), kUmdTextMaxUnits));
    return text;
}

namespace {

std::vector<WindowLabel> labels(const MatrixRow* before, const MatrixRow& after,
                                const std::vector<LabelTie>& ties, const InputNames& names) {
    std::vector<WindowLabel> out;
    for (const LabelTie& tie : ties) {
        if (!valid_tie(tie)) {
            continue;
        }
        // Outputs count from 1 and the row from 0, so a tie to output 3 reads after[2].
        const std::size_t j = tie.output - 1u;
        // A null `before` means there is nothing to compare with, so unchanged outputs get their
        // labels too.
        if (before != nullptr && (*before)[j] == after[j]) {
            continue;
        }
        if (auto text = label_text(names, after[j])) {
            out.push_back({tie.window, std::move(*text)});
        }
    }
    return out;
}

}  // namespace

std::vector<WindowLabel> labels_for_route_change(const MatrixRow& before, const MatrixRow& after,
                                                 const std::vector<LabelTie>& ties,
                                                 const InputNames& names) {
    return labels(&before, after, ties, names);
}

std::vector<WindowLabel> labels_for_routes(const MatrixRow& routes,
                                           const std::vector<LabelTie>& ties,
                                           const InputNames& names) {
    return labels(nullptr, routes, ties, names);
}

bool ties_follow(const LabelTies& ties, const std::optional<DeviceTarget>& switcher) {
    if (ties.ties.empty() || !ties.multiviewer.device || !switcher || !switcher->device) {
        return false;
    }
    // An empty address matches any switcher; otherwise the texts must be identical.
    return ties.switcher_address.empty() ||
           switcher->device->address_text() == ties.switcher_address;
}

}  // namespace kv::presets
