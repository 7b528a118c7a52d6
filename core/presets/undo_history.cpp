/*
 * Keeps changes on two stacks with the newest at the back. record() adds a step and empties the
 * redo stack; the mark calls move one step across, after the caller has carried it out.
 */
#include "presets/undo_history.h"

#include <utility>

namespace kv::presets {

bool same_device(const DeviceTarget& a, const DeviceTarget& b) {
    if (a.link != b.link || a.device.has_value() != b.device.has_value()) {
        return false;
    }
    // Neither target has a device here, so the equal link alone decides.
    if (!a.device) {
        return true;
    }
    return a.device->address_text() == b.device->address_text() &&
           a.device->device_type == b.device->device_type &&
           a.device->device_number == b.device->device_number;
}

void UndoHistory::record(HistoryStep step) {
    if (step.before == step.after) {
        return;
    }
    undo_.push_back(std::move(step));
    redo_.clear();
    while (undo_.size() > limit_) {
        undo_.pop_front();
    }
}

void UndoHistory::mark_undone() {
    if (undo_.empty()) {
        return;
    }
    redo_.push_back(std::move(undo_.back()));
    undo_.pop_back();
}

// Needs no limit check: record() empties redo_, so both stacks together never exceed limit_.
void UndoHistory::mark_redone() {
    if (redo_.empty()) {
        return;
    }
    undo_.push_back(std::move(redo_.back()));
    redo_.pop_back();
}

void UndoHistory::clear() {
    undo_.clear();
    redo_.clear();
}

}  // namespace kv::presets
