/*
 * Brings the selected unit to a wanted state and keeps the undo history and the window labels in
 * step with it. Recall, undo and redo share one path: compare the record with the target, send the
 * commands for the difference, then read the record again and build a step from what it now holds.
 * Recalls record that step, while undo and redo drop it and move the existing step between the two
 * stacks. Changes already made come in through matrix_routes_changed and multiview_state_changed,
 * which need the snapshot taken beforehand. Labels go to the multiviewer named in the ties,
 * whichever unit is selected.
 */
#include "presets/preset_session.h"

#include "matrix/input_names.h"

#include "backup/send_settings.h"
#include "backup/snapshot_diff.h"
#include "link/device_road.h"
#include "multiview/multiview_codec.h"
#include "protocol/commands.h"

namespace kv::presets {
namespace {

// Both notices share one flag: after "link closed", a failed send also stays silent until a whole
// set of labels has gone out. The flag is set even when there is no message service.
void say_once(PresetSession& session, const Services& services, const char* text) {
    if (session.said_labels_not_sent) {
        return;
    }
    session.said_labels_not_sent = true;
    if (services.messages != nullptr) {
        services.messages->notice(text);
    }
}

// The result of send_labels is dropped here, so a label that fails to go out does not alter the
// result of the route change itself.
void follow_routes(PresetSession& session, MainState& state, const Services& services,
                   const MatrixRow& before, const MatrixRow& after) {
    if (!ties_follow(session.ties, selected_target(state))) {
        return;
    }
    send_labels(
        session, state, services,
        labels_for_route_change(before, after, session.ties.ties, label_names(session, state)));
}

ApplyResult result_of(const backup::SendReport& report) {
    return report.failed_at ? ApplyResult::NotSent : ApplyResult::Sent;
}

// Sends what turns the selected switcher into `target`; the step it made is
// handed back (before and after as the record holds them).
ApplyResult apply_matrix(PresetSession& session, MainState& state, const Services& services,
                         MatrixView& view, const backup::MatrixSnapshot& target,
                         std::optional<HistoryStep>& made) {
    const auto device = selected_target(state);
    if (!device || !device->device) {
        return ApplyResult::NoDevice;
    }
    // Must be read before sending: it is the base for the command difference and the step's undo
    // side, and the record is read again once the commands have gone.
    const backup::MatrixSnapshot before = backup::matrix_snapshot_of(state);
    const auto commands = backup::matrix_commands(before, target);
    if (commands.empty()) {
        return ApplyResult::NoChange;
    }
    const auto report = backup::send_matrix_commands(state, services, view, commands);
    // Read back from the record instead of copying the target, because a send that stopped halfway
    // reaches only part of it.
    const backup::MatrixSnapshot after = backup::matrix_snapshot_of(state);
    // Filled in even when the report shows a failure, so a partly sent change can still be undone.
    made = HistoryStep{*device, before, after};
    follow_routes(session, state, services, before.routes, after.routes);
    return result_of(report);
}

// Works as apply_matrix does, but no labels depend on a multiviewer's state, so it needs no
// session.
ApplyResult apply_multiview(MainState& state, const Services& services, PreviewScreen& screen,
                            const backup::MultiviewSnapshot& target,
                            std::optional<HistoryStep>& made) {
    const auto device = selected_target(state);
    if (!device || !device->device) {
        return ApplyResult::NoDevice;
    }
    const backup::MultiviewSnapshot before = backup::multiview_snapshot_of(state);
    const auto commands = backup::multiview_commands(before, target);
    if (commands.empty()) {
        return ApplyResult::NoChange;
    }
    const auto report = backup::send_multiview_commands(state, services, screen, commands);
    made = HistoryStep{*device, before, backup::multiview_snapshot_of(state)};
    return result_of(report);
}

// Undo and redo: the step's unit brought to `side` of it.
ApplyResult apply_step(PresetSession& session, MainState& state, const Services& services,
                       MatrixView* view, PreviewScreen* screen, const HistoryStep& step,
                       const DeviceSnapshot& side) {
    const auto device = selected_target(state);
    if (!device || !device->device) {
        return ApplyResult::NoDevice;
    }
    // The commands come from comparing with the selected unit's record, so without this test
    // another unit's state would be written to the selected one. The step stays in the history and
    // can be tried again once its own unit is selected.
    if (!same_device(*device, step.device)) {
        return ApplyResult::OtherDevice;
    }
    // Deliberately left unused: recording it would add the undo as a new change and empty the redo
    // stack.
    std::optional<HistoryStep> made;
    if (const auto* routes = std::get_if<backup::MatrixSnapshot>(&side)) {
        if (view == nullptr) {
            return ApplyResult::WrongPage;
        }
        return apply_matrix(session, state, services, *view, *routes, made);
    }
    if (screen == nullptr) {
        return ApplyResult::WrongPage;
    }
    return apply_multiview(state, services, *screen, std::get<backup::MultiviewSnapshot>(side),
                           made);
}

// NoChange counts because the unit already holds the wanted side. If the step stayed put, every
// further undo would meet it again with nothing to send, and older steps could not be reached.
bool carried_out(ApplyResult result) {
    return result == ApplyResult::Sent || result == ApplyResult::NoChange;
}

}  // namespace

LabelSend send_labels(PresetSession& session, MainState& state, const Services& services,
                      const std::vector<WindowLabel>& labels) {
    // Comes before the link test, so a closed link raises no notice when no label is due.
    if (labels.empty()) {
        return LabelSend::NothingToSend;
    }
    const DeviceTarget& target = session.ties.multiviewer;
    // Only a serial line is tested for being open; over another link a failure shows up as
    // send_command returning false.
    if (!target.device || (target.link == LinkKind::Serial && !state.m_comm.is_open())) {
        say_once(session, services, kLabelsLinkClosed);
        return LabelSend::LinkClosed;
    }
    const FrameHeader header = frame_header(target);
    for (const WindowLabel& label : labels) {
        if (!send_command(state, services, target,
                          build_umd_text_frame(header, label.window, label.text))) {
            say_once(session, services, kLabelsNotSent);
            return LabelSend::NotSent;
        }
    }
    // Reached only when every label went out, so a set that failed partway leaves the operator's
    // notice held back.
    session.said_labels_not_sent = false;
    return LabelSend::Sent;
}

InputNames label_names(const PresetSession& session, const MainState& state) {
    InputNames names = session.names;
    for (std::size_t k = 0; k < names.size(); ++k) {
        // The trimmed form is both what is tested and what the label carries. With "CAM" recorded
        // for k = 2 the label reads "CAM"; with nothing there it keeps session.names[2], such as
        // "IN 3".
        const std::string own = trimmed_name(state.m_input_names.names[k]);
        if (!own.empty()) {
            names[k] = own;
        }
    }
    return names;
}

void take_preset_names(PresetSession& session, MainState& state, const InputNames& names) {
    const InputNames defaults = default_input_names();
    session.names = names;
    for (std::size_t k = 0; k < names.size(); ++k) {
        // An empty entry makes label_names fall back to session.names, set just above. A preset
        // with "IN 3" for the third input stores an empty string here, and the label still reads
        // "IN 3".
        state.m_input_names.names[k] = names[k] == defaults[k] ? std::string() : names[k];
    }
}

void matrix_routes_changed(PresetSession& session, MainState& state, const Services& services,
                           const backup::MatrixSnapshot& before) {
    const auto device = selected_target(state);
    const backup::MatrixSnapshot after = backup::matrix_snapshot_of(state);
    if (!device || after == before) {
        return;
    }
    // Recorded before any label is sent, so undo does not depend on the multiviewer being
    // reachable.
    session.history.record({*device, before, after});
    follow_routes(session, state, services, before.routes, after.routes);
}

LabelSend label_current_routes(PresetSession& session, MainState& state, const Services& services) {
    const DeviceRecord* device = selected_device(state);
    // The type test is needed beside ties_follow, which accepts any selected unit with a device
    // when the ties name no switcher address.
    if (device == nullptr ||
        (device->device_type != device_type::kMatrix81 &&
         device->device_type != device_type::kMatrix82) ||
        !ties_follow(session.ties, selected_target(state))) {
        return LabelSend::NothingToSend;
    }
    return send_labels(
        session, state, services,
        labels_for_routes(state.m_matrix_status, session.ties.ties, label_names(session, state)));
}

void multiview_state_changed(PresetSession& session, MainState& state,
                             const backup::MultiviewSnapshot& before) {
    const auto device = selected_target(state);
    if (!device) {
        return;
    }
    const backup::MultiviewSnapshot after = backup::multiview_snapshot_of(state);
    // The colour page's choice of window is the panel's memory: no step.
    if (backup::same_unit_state(before, after)) {
        // record() drops only steps whose two sides compare equal, so a change of this kind has to
        // be stopped here.
        return;
    }
    session.history.record({*device, before, after});
}

ApplyResult recall_matrix(PresetSession& session, MainState& state, const Services& services,
                          MatrixView& view, const backup::MatrixSnapshot& target) {
    std::optional<HistoryStep> made;
    const ApplyResult result = apply_matrix(session, state, services, view, target, made);
    // Empty when nothing was sent, for want of a device or of a difference; set after a partial
    // send too, which is then recorded although the result is NotSent.
    if (made) {
        session.history.record(std::move(*made));
    }
    return result;
}

ApplyResult recall_multiview(PresetSession& session, MainState& state, const Services& services,
                             PreviewScreen& screen, const backup::MultiviewSnapshot& target) {
    std::optional<HistoryStep> made;
    const ApplyResult result = apply_multiview(state, services, screen, target, made);
    if (made) {
        session.history.record(std::move(*made));
    }
    return result;
}

ApplyResult undo(PresetSession& session, MainState& state, const Services& services,
                 MatrixView* view, PreviewScreen* screen) {
    // The pointer leads into the history itself, so nothing may record or clear until mark_undone
    // has run; that call moves whichever step is newest at that moment.
    const HistoryStep* step = session.history.next_undo();
    if (step == nullptr) {
        return ApplyResult::NothingToUndo;
    }
    const ApplyResult result =
        apply_step(session, state, services, view, screen, *step, step->before);
    // After a failure the step stays on top. The next undo compares with the record afresh and
    // sends only what still differs.
    if (carried_out(result)) {
        session.history.mark_undone();
    }
    return result;
}

// Mirrors undo with the step's after side. mark_redone returns the step to the undo stack without
// going through record(), which would discard the remaining redo steps.
ApplyResult redo(PresetSession& session, MainState& state, const Services& services,
                 MatrixView* view, PreviewScreen* screen) {
    const HistoryStep* step = session.history.next_redo();
    if (step == nullptr) {
        return ApplyResult::NothingToUndo;
    }
    const ApplyResult result =
        apply_step(session, state, services, view, screen, *step, step->after);
    if (carried_out(result)) {
        session.history.mark_redone();
    }
    return result;
}

}  // namespace kv::presets
