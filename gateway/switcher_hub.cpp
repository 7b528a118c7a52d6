/*
 * Builds one switcher's desk and passes its changes on to the front ends. The desk starts from
 * default labels, overlaid with the panel's names or the stored labels. Route reports from the
 * switcher and takes handed to carry_out both update the desk first and then end in publish, which
 * saves changed labels and calls the registered listeners. The constructor hooks the hub into the
 * switcher's access object and the destructor unhooks it.
 */
#include "switcher_hub.h"

#include <fstream>
#include <vector>

#include "gateway/panel_names.h"
#include "gateway_log.h"
#include "support/bounded_read.h"

namespace kv::gateway {
namespace {

std::vector<std::string> numbered(const char* word, std::size_t count) {
    std::vector<std::string> labels;
    for (std::size_t i = 1; i <= count; ++i) {
        labels.push_back(std::string(word) + " " + std::to_string(i));
    }
    return labels;
}

// The panel's names for the inputs, taken once: only while the gateway keeps
// no labels of its own for the switcher; from then on they are its own.
std::optional<std::vector<std::string>> panel_names_once(const SwitcherConfig& switcher,
                                                         const LabelStore& store) {
    // Stored labels win over the panel's file, so a later edit there does not overwrite them.
    if (switcher.panel_names_file.empty() || store.labels_of(switcher.device.name)) {
        return std::nullopt;
    }
    const std::string& path = switcher.panel_names_file;
    std::ifstream in(path, std::ios::binary);
    // The panel's file is a few kilobytes; the backup files' bound serves it too.
    const BoundedRead read =
        in ? read_at_most(in, kMaxBackupFileBytes) : BoundedRead{{}, false, true};
    // A file that cannot be opened arrives here as a flagged read, so it ends in the same log line
    // as one that is too large or lacks the key.
    const auto names = !read.failed && !read.too_large
                           ? panel_input_names(read.text, switcher.panel_names_key)
                           : std::nullopt;
    if (!names) {
        log_line("switcher " + switcher.device.name + ": no input names under \"" +
                 switcher.panel_names_key + "\" in " + path + " (the defaults stay)");
        return std::nullopt;
    }
    log_line("switcher " + switcher.device.name + ": input names taken from the panel's " + path);
    return names;
}

// Starts from "Input 1", "Output 1" and so on, then lays names over them by index.
RouterDesk make_desk(const SwitcherConfig& switcher, LabelStore& store) {
    SwitcherLabels labels{numbered("Input", kMatrixPorts), numbered("Output", kMatrixPorts)};
    if (auto names = panel_names_once(switcher, store)) {
        for (std::size_t i = 0; i < kMatrixPorts; ++i) {
            // A blank panel name keeps the default: an empty third entry leaves "Input 3".
            if (!(*names)[i].empty()) {
                labels.inputs[i] = (*names)[i];
            }
        }
        // Storing the merged set makes labels_of answer from now on, which is what keeps
        // panel_names_once from reading the file again.
        store.set(switcher.device.name, labels);
    }
    if (auto kept = store.labels_of(switcher.device.name)) {
        // A file with fewer labels keeps the defaults for the rest.
        for (std::size_t i = 0; i < kMatrixPorts; ++i) {
            if (i < kept->inputs.size()) {
                labels.inputs[i] = kept->inputs[i];
            }
            if (i < kept->outputs.size()) {
                labels.outputs[i] = kept->outputs[i];
            }
        }
    }
    return RouterDesk(switcher.model_name, labels.inputs, labels.outputs);
}

}  // namespace

SwitcherHub::SwitcherHub(const SwitcherConfig& switcher, SwitcherAccess& access, LabelStore& store)
    : switcher_(switcher), access_(access), store_(store), desk_(make_desk(switcher, store)) {
    // The callback holds this, so the destructor has to clear it before the desk goes away.
    access_.set_routes_listener(
        [this](const std::optional<MatrixRow>& routes) { publish(desk_.set_routes(routes)); });
}

SwitcherHub::~SwitcherHub() {
    access_.set_routes_listener(nullptr);
}

void SwitcherHub::carry_out(const RouterDesk::Take& take, const std::string& source,
                            const std::string& who, const Answer& answer) {
    const bool reachable = access_.reachable();
    // Nothing is handed to an unreachable link, and verify can be true only after a successful
    // send.
    const bool sent = reachable && access_.send_texts(take.texts);
    const bool verify = sent && access_.takes_verified();
    std::string texts;
    for (const std::string& t : take.texts) {
        texts += (texts.empty() ? "" : " ") + t;
    }
    log_line(source + ": " + who + ": " + texts +
             (sent        ? " sent"
              : reachable ? " not sent (the link refused it)"
                          : " refused (the switcher is not reachable)"));
    // The desk settles first, so the answer and the listeners see its new state. The read-back is
    // asked for last, so routes it reports cannot get ahead of the answer.
    const RouterDesk::Reply reply = desk_.after_take(take, sent, verify);
    answer(reply);
    publish(reply.change);
    if (verify) {
        access_.read_back_now();
    }
}

void SwitcherHub::publish(const RouterDesk::Change& change) {
    if (change.empty()) {
        return;
    }
    if (!change.input_labels.empty() || !change.output_labels.empty()) {
        // The store takes the full label set even when one label changed.
        store_.set(switcher_.device.name, {desk_.input_labels(), desk_.output_labels()});
    }
    // A listener may stop listening while it hears this.
    std::vector<std::size_t> ids;
    for (const auto& [id, listener] : listeners_) {
        ids.push_back(id);
    }
    // Each number is looked up again, so a listener removed by an earlier one is skipped; one
    // added during the loop misses this change.
    for (std::size_t id : ids) {
        const auto it = listeners_.find(id);
        if (it != listeners_.end()) {
            it->second(change);
        }
    }
}

std::size_t SwitcherHub::listen(Listener listener) {
    // Numbers are not reused, so a stale one cannot remove a newer listener.
    const std::size_t id = next_id_++;
    listeners_[id] = std::move(listener);
    return id;
}

void SwitcherHub::unlisten(std::size_t id) {
    listeners_.erase(id);
}

}  // namespace kv::gateway
