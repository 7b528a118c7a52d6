#pragma once

#include <optional>
#include <string>
#include <vector>

#include <functional>

#include "backup/snapshot.h"
#include "matrix/matrix_page_state.h"
#include "matrix/matrix_view.h"
#include "matrix/route_expectation.h"
#include "multiview/multiview_page_state.h"
#include "multiview/preview.h"
#include "presets/route_labels.h"
#include "presets/undo_history.h"
#include "session/device_session.h"
#include "state/input_names.h"

namespace kv::presets {

// What the operator set up beside the units themselves: the undo history and
// the ties that make labels follow the routes, with what the panel last
// learned of the tied switcher and last told the tied multiviewer. Outlives
// the pages; the window owns one.
struct PresetSession {
    UndoHistory history;
    LabelTies ties;
    // The tied switcher as last learned: the operator's names of its inputs,
    // and its routes (0 where none is known yet).
    kv::InputNames tie_names;
    MatrixRow tie_routes{};
    LabelsSent labels_sent{};
    // The operator was told the labels could not go out; told again only after
    // they went out once more.
    bool said_labels_not_sent = false;
};

inline constexpr const char* kLabelsLinkClosed =
    "The multiviewer's link is closed: the labels were not sent";
inline constexpr const char* kLabelsNotSent = "The labels could not be sent to the multiviewer";
inline constexpr const char* kLockIsOn = "LOCK is on: nothing was sent";

enum class LabelSend { Sent, NothingToSend, LinkClosed, NotSent };

// The panel as presets, undo and labels reach it: the sessions (the tied
// multiviewer's among them), the selected device's session, what the window
// keeps of its pages, the operator's names of the selected switcher's inputs.
struct PresetDesk {
    DeviceSessions& sessions;
    DeviceSession* selected = nullptr;  // none for a mode that names no link
    bool selected_is_switcher = false;
    const kv::InputNames& names;
    MatrixPageState& matrix_page;
    MultiviewPageState& multiview_page;
    // Hears the routes of each routing text that went out (a verified take
    // reads them back); none: nobody listens.
    std::function<void(const RouteExpectation&)> after_take;
};

// The names labels carry: the operator's name of each input, "IN k" where it
// has none.
InputNames label_names(const kv::InputNames& names);

// The panel has just learned the selected switcher's routes (its session's:
// a read-back, a take, a look of the watch) or its names: when it is the tied
// switcher, every tied window whose label no longer matches what its output
// carries is sent its label, over the multiviewer's own link. A closed serial
// line sends nothing; a failure stops at the first label that did not go out.
// The operator hears of either once, until labels go out again.
LabelSend follow_routes(PresetSession& session, PresetDesk& desk);

// Ties the operator just made: every tied window is labelled afresh.
LabelSend set_label_ties(PresetSession& session, PresetDesk& desk, LabelTies ties);

// Ties kept for the switcher whose page opens: they replace the session's when
// they differ; the labels then follow its routes once they are read.
void load_label_ties(PresetSession& session, LabelTies ties);

// A multiviewer's link is back (its serial line opened again, or it answers on
// the LAN after a silence): when it is the tied one, every tied window gets
// its label once more.
LabelSend multiviewer_link_back(PresetSession& session, DeviceSessions& sessions,
                                const DeviceTarget& multiviewer);

// The selected switcher's routes changed from `before` to what its session holds
// now (a take): the change is kept for undo and the tied labels follow.
void matrix_routes_changed(PresetSession& session, PresetDesk& desk,
                           const backup::MatrixSnapshot& before);

// The multiviewer's state changed from `before` (a set on its pages): kept for
// undo when the unit's own state changed.
void multiview_state_changed(PresetSession& session, const DeviceSession& unit,
                             const backup::MultiviewSnapshot& before);

enum class ApplyResult {
    Sent,           // every command needed went out
    NoChange,       // nothing to send: the unit holds it already, or what is left
                    // was changed by someone else since
    NotSent,        // a command did not go out (what went out before it stays)
    NoDevice,       // nothing selected over a link
    OtherDevice,    // the step belongs to another unit than the selected one
    WrongPage,      // the open page cannot show this kind of state
    NothingToUndo,  // or to redo
    Locked,         // the switcher page's LOCK is on: nothing was sent
    HeldByLock,     // the multiviewer is locked: what is left waits for it to open
};

struct ApplyOutcome {
    ApplyResult result = ApplyResult::NothingToUndo;
    std::string what;                   // the change, in words
    std::vector<std::string> left_out;  // what was not touched, and why

    friend bool operator==(const ApplyOutcome&, const ApplyOutcome&) = default;
};

// A sentence for the operator: "Undo input 3 to outputs 1, 2: sent", with
// what was left out after it.
std::string outcome_sentence(const ApplyOutcome& outcome, const std::string& action);

// Brings the selected unit to `target` with only the commands for what differs
// from what the panel knows of it, through the operations the pages use, and
// keeps the change for undo under the name `what`. A multiviewer is never
// unlocked for it. Routes moved this way move the tied labels too.
ApplyOutcome recall_matrix(PresetSession& session, PresetDesk& desk, MatrixView& view,
                           const backup::MatrixSnapshot& target, const std::string& what);
ApplyOutcome recall_multiview(PresetSession& session, PresetDesk& desk, PreviewScreen& screen,
                              const backup::MultiviewSnapshot& target, const std::string& what);

// Puts back what the last change changed as it was before it (undo) or after
// it (redo), and nothing else; what someone else changed since stays. The open
// page's view or screen is handed in; the one the step does not need may be
// null.
ApplyOutcome undo(PresetSession& session, PresetDesk& desk, MatrixView* view,
                  PreviewScreen* screen);
ApplyOutcome redo(PresetSession& session, PresetDesk& desk, MatrixView* view,
                  PreviewScreen* screen);

}  // namespace kv::presets
