#pragma once

#include <optional>
#include <vector>

#include "app/main_state.h"
#include "app/services.h"
#include "backup/snapshot.h"
#include "matrix/matrix_view.h"
#include "multiview/preview.h"
#include "presets/route_labels.h"
#include "presets/undo_history.h"

namespace kv::presets {

// What the operator set up beside the units themselves: the undo history, the
// input names and the ties that make labels follow the routes. Outlives the
// pages; the window owns one.
struct PresetSession {
    UndoHistory history;
    InputNames names = default_input_names();
    LabelTies ties;
    // The operator was told the labels could not go out; told again only after
    // they went out once more.
    bool said_labels_not_sent = false;
};

inline constexpr const char* kLabelsLinkClosed =
    "The multiviewer's link is closed: the labels were not sent";
inline constexpr const char* kLabelsNotSent = "The labels could not be sent to the multiviewer";

enum class LabelSend { Sent, NothingToSend, LinkClosed, NotSent };

// Sends each label as a UMD text command to the multiviewer, over its own link.
// A closed serial line sends nothing; a failure stops at the first label that
// did not go out. The operator hears of either once, until labels go out again.
LabelSend send_labels(PresetSession& session, MainState& state, const Services& services,
                      const std::vector<WindowLabel>& labels);

// The names labels carry: the operator's name of an input where it has one
// (the record's input names), otherwise the session's (a preset's or "IN k").
InputNames label_names(const PresetSession& session, const MainState& state);

// A recalled preset's names become the operator's names; an input the preset
// leaves at its default keeps no name of its own.
void take_preset_names(PresetSession& session, MainState& state, const InputNames& names);

// The selected switcher's routes changed from `before` to what the record holds
// now (a take): the change is kept for undo and the tied labels follow.
void matrix_routes_changed(PresetSession& session, MainState& state, const Services& services,
                           const backup::MatrixSnapshot& before);

// Ties just made: every tied window gets the label of the input its output
// carries now, when the selected unit is the tied switcher.
LabelSend label_current_routes(PresetSession& session, MainState& state, const Services& services);

// The multiviewer's state changed from `before` (a set on its pages): kept for
// undo when the unit's own state changed.
void multiview_state_changed(PresetSession& session, MainState& state,
                             const backup::MultiviewSnapshot& before);

enum class ApplyResult {
    Sent,           // every command needed went out
    NoChange,       // the unit already holds it: nothing sent
    NotSent,        // a command did not go out (what went out before it stays)
    NoDevice,       // nothing selected over a link
    OtherDevice,    // the step belongs to another unit than the selected one
    WrongPage,      // the open page cannot show this kind of state
    NothingToUndo,  // or to redo
};

// Brings the selected unit to `target` with only the commands for what differs
// from what the panel knows of it, through the operations the pages use, and
// keeps the change for undo. Routes moved this way move the tied labels too.
ApplyResult recall_matrix(PresetSession& session, MainState& state, const Services& services,
                          MatrixView& view, const backup::MatrixSnapshot& target);
ApplyResult recall_multiview(PresetSession& session, MainState& state, const Services& services,
                             PreviewScreen& screen, const backup::MultiviewSnapshot& target);

// Puts the unit of the last change back as it was before it (undo) or after it
// (redo), sending only what differs. The open page's view or screen is handed
// in; the one the step does not need may be null.
ApplyResult undo(PresetSession& session, MainState& state, const Services& services,
                 MatrixView* view, PreviewScreen* screen);
ApplyResult redo(PresetSession& session, MainState& state, const Services& services,
                 MatrixView* view, PreviewScreen* screen);

}  // namespace kv::presets
