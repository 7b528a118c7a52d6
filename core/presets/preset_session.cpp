/*
 * Brings the selected unit to a wanted state, for a recall, an undo or a redo, and keeps the tied
 * multiviewer's window labels in step with the switcher's routes. A wanted state is first planned
 * against what the device session holds, then turned into commands, sent, and reported as an
 * ApplyOutcome. Label work ends in send_due_labels, which compares the routes and names remembered
 * in PresetSession with labels_sent; clearing labels_sent is how a caller forces windows to be
 * told again. The two change functions need a snapshot taken before the change, since they read
 * the state after it from the session themselves.
 */
#include "presets/preset_session.h"

#include "backup/send_settings.h"
#include "backup/snapshot_diff.h"
#include "ports/services.h"
#include "presets/step_plan.h"
#include "protocol/commands.h"
#include "protocol/multiview_codec.h"

namespace kv::presets {
namespace {

// One flag serves both failure texts, so a closed link followed by a frame that fails is told to
// the operator once, not twice.
void say_once(PresetSession& session, const DeviceSessions& sessions, const char* text) {
    if (session.said_labels_not_sent) {
        return;
    }
    // Set before the message service is looked at, so a failure with no service attached counts as
    // told too.
    session.said_labels_not_sent = true;
    if (sessions.services().messages != nullptr) {
        sessions.services().messages->notice(text);
    }
}

// Whether the desk's selected device is the tied switcher.
bool selected_is_tied(const PresetSession& session, const PresetDesk& desk) {
    // The pointer is tested before target() is reached, as the switcher flag alone does not prove
    // that a session is there.
    return desk.selected_is_switcher && desk.selected != nullptr &&
           ties_follow(session.ties, desk.selected->target());
}

// Sends the labels the tied switcher's routes call for that the windows were
// not told yet, as UMD text commands through the multiviewer's own session.
LabelSend send_due_labels(PresetSession& session, DeviceSessions& sessions) {
    // A remembered route of 0 yields no label, so nothing is due while the tied switcher's routes
    // are still unknown.
    const std::vector<WindowLabel> due = labels_due(
        session.tie_routes, session.ties.ties, label_names(session.tie_names), session.labels_sent);
    if (due.empty()) {
        return LabelSend::NothingToSend;
    }
    const DeviceTarget& target = session.ties.multiviewer;
    // Only a serial link is tested ahead of sending. A network multiviewer goes on to send(), and
    // a failure there is reported as NotSent, not LinkClosed.
    if (!target.device ||
        (target.link == LinkKind::Serial && !sessions.links().serial.port().is_open())) {
        say_once(session, sessions, kLabelsLinkClosed);
        return LabelSend::LinkClosed;
    }
    DeviceSession& multiviewer = sessions.of(target);
    for (const WindowLabel& label : due) {
        // labels_due offers no name the frame would refuse; one that got past it
        // is not sent, like a frame the link did not take.
        const UmdTextBuild built =
            build_umd_text_frame(multiviewer.header(), label.window, label.text);
        // Stopping here keeps labels_sent exact: with windows 1, 2 and 3 due and window 2 failing,
        // only window 1 is recorded, and the next call finds 2 and 3 still due.
        if (!built.built() || !multiviewer.send(built.frame)) {
            say_once(session, sessions, kLabelsNotSent);
            return LabelSend::NotSent;
        }
        // Recorded label by label, after the frame went out. Window 1 sits at index 0; labels_due
        // passes no window below 1, so the index cannot wrap.
        session.labels_sent[label.window - 1u] = label.text;
    }
    // Reached only when each due label went out, which arms the notice again. A call with nothing
    // due returns earlier and leaves the flag as it was.
    session.said_labels_not_sent = false;
    return LabelSend::Sent;
}

// The order of the ties counts, because the first tie of a window wins. The devices are compared
// only after both sides are known to have one; two sets without a device match whatever their
// link.
bool same_ties(const LabelTies& a, const LabelTies& b) {
    return a.switcher_address == b.switcher_address && a.ties == b.ties &&
           a.multiviewer.device.has_value() == b.multiviewer.device.has_value() &&
           (!a.multiviewer.device || same_device(a.multiviewer, b.multiviewer));
}

// NoChange counts as done, so that a step with nothing left to send still moves the history on
// instead of being offered again and blocking the steps behind it.
bool carried_out(ApplyResult result) {
    return result == ApplyResult::Sent || result == ApplyResult::NoChange;
}

ApplyResult sent_or_not(const backup::SendReport& report) {
    return report.failed_at ? ApplyResult::NotSent : ApplyResult::Sent;
}

// The routes of a matrix plan sent through the page's own rules to the
// selected switcher; the labels follow what went out.
ApplyResult send_matrix_plan(PresetSession& session, PresetDesk& desk, MatrixView& view,
                             const MatrixPlan& plan) {
    const auto commands = plan_commands(plan.wanted);
    if (commands.empty()) {
        return ApplyResult::NoChange;
    }
    const auto report = backup::send_matrix_commands(desk.matrix_page, *desk.selected, view,
                                                     commands, desk.after_take);
    // Runs after a failed send too: commands that went out before the failure may have moved
    // routes that tied windows show.
    follow_routes(session, desk);
    return sent_or_not(report);
}

ApplyResult send_multiview_plan(PresetDesk& desk, PreviewScreen& screen,
                                const backup::MultiviewSnapshot& known, const MultiviewPlan& plan) {
    const auto commands = plan_commands(known, plan);
    if (commands.empty()) {
        // An empty command list has two causes, told apart here because undo and redo treat them
        // differently: NoChange uses the step up, HeldByLock keeps it for another try.
        return plan.held_by_lock ? ApplyResult::HeldByLock : ApplyResult::NoChange;
    }
    return sent_or_not(
        backup::send_multiview_commands(*desk.selected, desk.multiview_page, screen, commands));
}

std::vector<std::string> left_alone_words(const MatrixPlan& plan) {
    if (plan.left_alone.empty()) {
        return {};
    }
    return {describe_left_alone(plan.left_alone)};
}

// A session may exist with no device behind it, so both pointers are tested.
bool has_device(const PresetDesk& desk) {
    return desk.selected != nullptr && desk.selected->device() != nullptr;
}

// Undo and redo: the step's unit brought from the `from` side of it to `to`.
ApplyOutcome apply_step(PresetSession& session, PresetDesk& desk, MatrixView* view,
                        PreviewScreen* screen, const HistoryStep& step, bool undoing) {
    // Starts as NoDevice, so the first early return needs no assignment; each later exit sets its
    // own result.
    ApplyOutcome outcome{ApplyResult::NoDevice, step.what, {}};
    if (!has_device(desk)) {
        return outcome;
    }
    DeviceSession& unit = *desk.selected;
    // The snapshots in a step describe one unit only, so this test comes before any of them is
    // read or planned from.
    if (!same_device(unit.target(), step.device)) {
        outcome.result = ApplyResult::OtherDevice;
        return outcome;
    }
    // If a change moved output 1 from input 2 to input 5, undo has 5 in `from` and 2 in `to`; redo
    // has them the other way round.
    const DeviceSnapshot& from = undoing ? step.after : step.before;
    const DeviceSnapshot& to = undoing ? step.before : step.after;
    // The kind of `to` picks the branch, and `from` is then read as the same kind. Steps must
    // therefore hold two snapshots of one kind, as those recorded below do; a mixed step would
    // make std::get throw.
    if (const auto* routes = std::get_if<backup::MatrixSnapshot>(&to)) {
        if (view == nullptr) {
            outcome.result = ApplyResult::WrongPage;
            return outcome;
        }
        if (desk.matrix_page.m_matrix_lock != 0) {
            outcome.result = ApplyResult::Locked;
            return outcome;
        }
        // Three rows go in: the routes held now, those the step starts from and those it should
        // end at. The first two together show which outputs were changed since.
        const MatrixPlan plan = plan_matrix_step(
            unit.switcher.routes, std::get<backup::MatrixSnapshot>(from).routes, routes->routes);
        outcome.left_out = left_alone_words(plan);
        outcome.result = send_matrix_plan(session, desk, *view, plan);
        return outcome;
    }
    if (screen == nullptr) {
        outcome.result = ApplyResult::WrongPage;
        return outcome;
    }
    // Taken once and used for both the plan and the commands, so the two work from the same state.
    const backup::MultiviewSnapshot known = backup::multiview_snapshot_of(unit.multiviewer);
    const MultiviewPlan plan = plan_multiview_step(known, std::get<backup::MultiviewSnapshot>(from),
                                                   std::get<backup::MultiviewSnapshot>(to));
    outcome.left_out = plan.left_out;
    outcome.result = send_multiview_plan(desk, *screen, known, plan);
    return outcome;
}

}  // namespace

InputNames label_names(const kv::InputNames& names) {
    InputNames out = default_input_names();
    // Starts from the defaults and replaces only names that are not empty once trimmed, so a blank
    // name for input 3 stays "IN 3".
    for (std::size_t k = 0; k < out.size(); ++k) {
        const std::string own = trimmed_name(names.names[k]);
        if (!own.empty()) {
            out[k] = own;
        }
    }
    return out;
}

LabelSend follow_routes(PresetSession& session, PresetDesk& desk) {
    if (!selected_is_tied(session, desk)) {
        return LabelSend::NothingToSend;
    }
    // Routes and names are copied, not looked up later, because labels may be due when another
    // unit is selected: multiviewer_link_back has no desk to read them from.
    session.tie_routes = desk.selected->switcher.routes;
    session.tie_names = desk.names;
    return send_due_labels(session, desk.sessions);
}

LabelSend set_label_ties(PresetSession& session, PresetDesk& desk, LabelTies ties) {
    // Compared before the move below replaces the old address. Routes of another switcher must not
    // label these windows, and zeroed routes yield no labels.
    if (ties.switcher_address != session.ties.switcher_address) {
        session.tie_routes = {};
    }
    session.ties = std::move(ties);
    session.labels_sent = {};
    session.said_labels_not_sent = false;
    if (selected_is_tied(session, desk)) {
        return follow_routes(session, desk);
    }
    // With another unit selected, the remembered routes are used; if the switcher address has just
    // changed they are all 0 and nothing goes out.
    return send_due_labels(session, desk.sessions);
}

void load_label_ties(PresetSession& session, LabelTies ties) {
    // Opening the page again with the same ties must not forget what the windows were told, or
    // every label would be due again.
    if (same_ties(session.ties, ties)) {
        return;
    }
    if (ties.switcher_address != session.ties.switcher_address) {
        session.tie_routes = {};
    }
    // What a window was told stays true of it while the labels go to the same
    // unit; another unit has been told nothing yet.
    const bool same_unit =
        session.ties.multiviewer.device.has_value() == ties.multiviewer.device.has_value() &&
        (!ties.multiviewer.device || same_device(session.ties.multiviewer, ties.multiviewer));
    if (!same_unit) {
        session.labels_sent = {};
    }
    // Moved only after the address and the unit were compared, since both tests need the old ties.
    session.ties = std::move(ties);
    session.said_labels_not_sent = false;
}

LabelSend multiviewer_link_back(PresetSession& session, DeviceSessions& sessions,
                                const DeviceTarget& multiviewer) {
    const DeviceTarget& tied = session.ties.multiviewer;
    if (!tied.device || tied.link != multiviewer.link) {
        return LabelSend::NothingToSend;
    }
    // The serial frames carry no address: the line is the unit.
    if (tied.link == LinkKind::Network &&
        (!multiviewer.device ||
         multiviewer.device->address_text() != tied.device->address_text())) {
        return LabelSend::NothingToSend;
    }
    // With the record empty, each tied window whose output carries a usable name is due again,
    // even if its text is the same as before.
    session.labels_sent = {};
    session.said_labels_not_sent = false;
    return send_due_labels(session, sessions);
}

void matrix_routes_changed(PresetSession& session, PresetDesk& desk,
                           const backup::MatrixSnapshot& before) {
    if (desk.selected != nullptr) {
        const backup::MatrixSnapshot after = backup::matrix_snapshot_of(desk.selected->switcher);
        if (after != before) {
            session.history.record(
                {desk.selected->target(), before, after, describe_change(before, after)});
        }
    }
    // Outside the comparison, so labels are checked even when the routes came out unchanged.
    follow_routes(session, desk);
}

void multiview_state_changed(PresetSession& session, const DeviceSession& unit,
                             const backup::MultiviewSnapshot& before) {
    const backup::MultiviewSnapshot after = backup::multiview_snapshot_of(unit.multiviewer);
    // The colour page's choice of window is the panel's memory: no step.
    if (backup::same_unit_state(before, after)) {
        return;
    }
    session.history.record({unit.target(), before, after, describe_change(before, after)});
}

std::string outcome_sentence(const ApplyOutcome& outcome, const std::string& action) {
    const std::string named = outcome.what.empty() ? action : action + " " + outcome.what;
    std::string text;
    // Cases that break get the left-out list added below; cases that return give a complete
    // sentence without it.
    switch (outcome.result) {
        case ApplyResult::Sent:
            text = named + ": sent";
            break;
        case ApplyResult::NoChange:
            text = named + ": nothing to send";
            break;
        case ApplyResult::NotSent:
            text = named + ": a command did not go out; the page shows what the unit was told";
            break;
        case ApplyResult::NoDevice:
            return "Please choose a device";
        case ApplyResult::OtherDevice:
        case ApplyResult::WrongPage:
            return named + ": the change was made on another unit; open its page first";
        case ApplyResult::NothingToUndo:
            // Undo and redo share one result, so the action word picks the sentence; anything but
            // "Redo" reads as undo.
            return action == "Redo" ? "Nothing to redo" : "Nothing to undo";
        case ApplyResult::Locked:
            return kLockIsOn;
        case ApplyResult::HeldByLock:
            text = named + ": nothing was sent";
            break;
    }
    for (const std::string& left : outcome.left_out) {
        text += "; left alone: " + left;
    }
    return text;
}

ApplyOutcome recall_matrix(PresetSession& session, PresetDesk& desk, MatrixView& view,
                           const backup::MatrixSnapshot& target, const std::string& what) {
    ApplyOutcome outcome{ApplyResult::NoDevice, what, {}};
    if (!has_device(desk)) {
        return outcome;
    }
    if (desk.matrix_page.m_matrix_lock != 0) {
        outcome.result = ApplyResult::Locked;
        return outcome;
    }
    DeviceSession& switcher = *desk.selected;
    // Must be read before the send, which changes what the session holds; afterwards the old
    // routes would be lost to undo.
    const backup::MatrixSnapshot before = backup::matrix_snapshot_of(switcher.switcher);
    outcome.result =
        send_matrix_plan(session, desk, view, plan_matrix_recall(before.routes, target.routes));
    session.history.record(
        {switcher.target(), before, backup::matrix_snapshot_of(switcher.switcher), what});
    return outcome;
}

ApplyOutcome recall_multiview(PresetSession& session, PresetDesk& desk, PreviewScreen& screen,
                              const backup::MultiviewSnapshot& target, const std::string& what) {
    ApplyOutcome outcome{ApplyResult::NoDevice, what, {}};
    if (!has_device(desk)) {
        return outcome;
    }
    DeviceSession& unit = *desk.selected;
    const backup::MultiviewSnapshot before = backup::multiview_snapshot_of(unit.multiviewer);
    const MultiviewPlan plan = plan_multiview_recall(before, target);
    outcome.left_out = plan.left_out;
    outcome.result = send_multiview_plan(desk, screen, before, plan);
    // Read again whatever the result was, so a send that stopped halfway can still be undone for
    // the part that took effect.
    const backup::MultiviewSnapshot after = backup::multiview_snapshot_of(unit.multiviewer);
    if (!backup::same_unit_state(before, after)) {
        session.history.record({unit.target(), before, after, what});
    }
    return outcome;
}

ApplyOutcome undo(PresetSession& session, PresetDesk& desk, MatrixView* view,
                  PreviewScreen* screen) {
    const HistoryStep* step = session.history.next_undo();
    if (step == nullptr) {
        // A default outcome already says NothingToUndo.
        return {};
    }
    const ApplyOutcome outcome = apply_step(session, desk, view, screen, *step, /*undoing=*/true);
    // The step is marked only once carried out. After a failed send, a lock or a wrong page it
    // stays next in line, so the operator can try again.
    if (carried_out(outcome.result)) {
        session.history.mark_undone();
    }
    return outcome;
}

ApplyOutcome redo(PresetSession& session, PresetDesk& desk, MatrixView* view,
                  PreviewScreen* screen) {
    const HistoryStep* step = session.history.next_redo();
    if (step == nullptr) {
        return {};
    }
    const ApplyOutcome outcome = apply_step(session, desk, view, screen, *step, /*undoing=*/false);
    if (carried_out(outcome.result)) {
        session.history.mark_redone();
    }
    return outcome;
}

}  // namespace kv::presets
