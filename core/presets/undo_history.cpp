/*
 * Moves steps between an undo and a redo stack, newest at the back; the caller reads the next
 * step, carries it out, then marks it.
 */
#include "presets/undo_history.h"

#include <utility>

namespace kv::presets {

void UndoHistory::record(HistoryStep step) {
    if (step.before == step.after) {
        return;
    }
    undo_.push_back(std::move(step));
    redo_.clear();
    // With a limit of 0 the new step itself is dropped.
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
