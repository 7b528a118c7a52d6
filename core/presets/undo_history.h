#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <variant>

#include "backup/snapshot.h"
#include "session/device_session.h"

namespace kv::presets {

// A unit's state as a take or a recall left it: a switcher's routes or a
// multiviewer's whole state.
using DeviceSnapshot = std::variant<backup::MatrixSnapshot, backup::MultiviewSnapshot>;

// One change the operator made: on which unit, and its state on either side.
struct HistoryStep {
    DeviceTarget device;
    DeviceSnapshot before;
    DeviceSnapshot after;
    // The change in words ("input 3 to outputs 1, 2", "recall \"Show A\"").
    std::string what;
};

// The operator's changes, newest last, and the ones undone, ready to be redone.
// A step moves across only once its commands went out, so a failed undo can be
// tried again.
class UndoHistory {
public:
    explicit UndoHistory(std::size_t limit = 100) : limit_(limit) {}

    // A new change: kept unless it changed nothing; whatever was undone before it
    // can no longer be redone. The oldest step goes once the limit is reached.
    void record(HistoryStep step);

    const HistoryStep* next_undo() const { return undo_.empty() ? nullptr : &undo_.back(); }
    const HistoryStep* next_redo() const { return redo_.empty() ? nullptr : &redo_.back(); }
    // The step next_undo / next_redo gave was carried out.
    void mark_undone();
    void mark_redone();

    std::size_t undo_count() const { return undo_.size(); }
    std::size_t redo_count() const { return redo_.size(); }
    void clear();

private:
    std::size_t limit_;
    std::deque<HistoryStep> undo_;
    std::deque<HistoryStep> redo_;
};

}  // namespace kv::presets
