/*
 * Works out which window labels a switcher's routes call for. labels_due takes the ties in order,
 * finds the input each tied output carries, gets its text from label_text and keeps what differs
 * from the window's last label. No state is kept here: the caller passes in the record of sent
 * labels and updates it after sending.
 */
#include "presets/route_labels.h"

#include <algorithm>

#include "protocol/multiview_codec.h"
#include "protocol/multiview_record.h"
#include "protocol/umd_label.h"
#include "support/utf8.h"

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
    if (input < 1 || input > names.size()) {
        return std::nullopt;
    }
    auto text = utf8_to_utf16(names[input - 1u]);
    if (!text) {
        return std::nullopt;
    }
    // Cut before the check below, so a control character beyond the limit does not cost the input
    // its label.
    text->resize(std::min(text->size(), kUmdTextMaxUnits));
    // A name from an older set-up or a preset file may hold a control character,
    // which no window is ever sent.
    if (umd_label_problem(*text)) {
        return std::nullopt;
    }
    return text;
}

std::vector<WindowLabel> labels_due(const MatrixRow& routes, const std::vector<LabelTie>& ties,
                                    const InputNames& names, const LabelsSent& sent) {
    std::vector<WindowLabel> out;
    std::array<bool, 16> seen{};
    for (const LabelTie& tie : ties) {
        // valid_tie comes first, as it keeps window 0 from wrapping the index into `seen`.
        if (!valid_tie(tie) || seen[tie.window - 1u]) {
            continue;
        }
        // Marked before the label is looked up, so a first tie without a usable label still shuts
        // out later ties of that window.
        seen[tie.window - 1u] = true;
        auto text = label_text(names, routes[tie.output - 1u]);
        if (text && sent[tie.window - 1u] != *text) {
            out.push_back({tie.window, std::move(*text)});
        }
    }
    return out;
}

std::vector<WindowLabel> labels_for_routes(const MatrixRow& routes,
                                           const std::vector<LabelTie>& ties,
                                           const InputNames& names) {
    return labels_due(routes, ties, names, LabelsSent{});
}

bool ties_follow(const LabelTies& ties, const std::optional<DeviceTarget>& switcher) {
    if (ties.ties.empty() || !ties.multiviewer.device || !switcher || !switcher->device) {
        return false;
    }
    return ties.switcher_address.empty() ||
           switcher->device->address_text() == ties.switcher_address;
}

}  // namespace kv::presets
