/*
 * Saves the open page's state as a preset and recalls stored presets to the selected unit. The
 * type of the open page decides whether routes or a multiviewer's state are meant. A recall loads
 * the preset, reads the unit back, shows the differences in `ChangesDialog`, takes the ticked
 * names and ties, and sends last. That order lets the operator judge changes against what the unit
 * has just reported, and a return before the send step leaves the preset unsent. The result comes
 * back as a bool, with the words for the operator in `message`.
 */
#include "presets/preset_actions.h"

#include "app/main_window.h"
#include "app/page_read_back.h"
#include "app/selected_session.h"
#include "backup/snapshot.h"
#include "backup/snapshot_diff.h"
#include "keys/keyboard_routing.h"
#include "matrix/matrix_page.h"
#include "matrix/matrix_rules.h"
#include "matrix/route_read_back.h"
#include "multiview/multiview_page.h"
#include "multiview/multiview_read_back.h"
#include "presets/changes_dialog.h"
#include "presets/multiview_set_tracker.h"
#include "presets/preset_features.h"
#include "presets/preset_session.h"
#include "presets/setup_changes.h"
#include "presets/step_plan.h"

namespace kv::ui {
namespace {

// Null when another kind of page is open; the functions below tell the pages apart by this.
CClass_matrix_control* matrix_page(CVENTALISDlg& window) {
    return qobject_cast<CClass_matrix_control*>(window.page());
}

CClass_16view_dlg* multiview_page(CVENTALISDlg& window) {
    return qobject_cast<CClass_16view_dlg*>(window.page());
}

// Refreshes the unit's record from the unit itself, with the window marked busy meanwhile. An
// outcome other than `Taken` is still noted, but the function returns true for `Taken` alone; an
// empty result compares unequal and gives false.
bool read_multiviewer(CVENTALISDlg& window, DeviceSession& unit) {
    MainState& state = window.state();
    CVENTALISDlg::BusyScope busy(window, multiview_read_back_bound_ms(state.m_eState));
    const auto read = read_back_multiview(unit);
    if (read) {
        note_multiview_read_back(state, unit, *read, /*by_the_page=*/true);
    }
    return read == AskOutcome::Taken;
}

// Reads the routes anew and redraws the page's keys from them. The labels are made to follow the
// routes whatever the read's outcome, while the return value is true only for `Taken`.
bool read_switcher(CVENTALISDlg& window, CClass_matrix_control& page, DeviceSession& switcher) {
    MainState& state = window.state();
    CVENTALISDlg::BusyScope busy(window, route_read_back_bound_ms(state.m_eState));
    const auto read = read_routes(switcher);
    if (read) {
        refresh_status_images(switcher.switcher.routes, page.keys());
    }
    auto desk = window.preset_desk();
    presets::follow_routes(window.preset_session(), desk);
    return read == AskOutcome::Taken;
}

QString words(const std::string& text) {
    return QString::fromStdString(text);
}

// The recall's outcome under the dialog's own title ("Recall \"Show A\": sent").
QString said_of(presets::ApplyOutcome outcome, const QString& title) {
    // The title already names the recall, so `what` would repeat it. The outcome is a copy, and
    // the caller's stays intact.
    outcome.what.clear();
    return words(presets::outcome_sentence(outcome, title.toStdString()));
}

// The lists the changes dialog shows: the unit's changes, and the preset's
// names (a switcher's page only: names belong to a switcher) and ties where
// they differ from the operator's.
ChangesDialog::Lists lists_for(CVENTALISDlg& window, const presets::Preset& preset,
                               std::vector<backup::FieldChange> unit, bool names_apply) {
    ChangesDialog::Lists lists;
    lists.unit = std::move(unit);
    // When names do not apply, the list stays empty, the dialog builds no box for them and
    // `take_setup` leaves them alone.
    if (names_apply && preset.names) {
        lists.names = presets::name_changes(window.state().m_input_names, *preset.names);
    }
    if (preset.ties) {
        lists.ties = presets::tie_changes(window.preset_session().ties, *preset.ties);
    }
    return lists;
}

// Names and ties the operator ticked; what could not be taken is said.
QString take_setup(CVENTALISDlg& window, const presets::Preset& preset,
                   const ChangesDialog& dialog) {
    // Each part starts with "; " because the caller appends the text to the outcome sentence. A
    // refusal is only reported here and does not stop the recall.
    QString said;
    if (dialog.take_names() && preset.names) {
        std::string problem;
        const auto names = presets::operator_names(*preset.names, &problem);
        QString error;
        if (!names) {
            said += "; the preset's names were not taken (" + words(problem) + ")";
        } else if (!window.keyboard()->keep_names(*names, &error)) {
            said += "; the preset's names were not taken: " + error;
        } else {
            said += "; the preset's input names were taken";
        }
    }
    if (dialog.take_ties() && preset.ties) {
        QString error;
        // Unlike names, ties that meet an error are still kept, but for this run only.
        window.preset_features()->keep_ties(*preset.ties, &error);
        said += error.isEmpty() ? QString("; the preset's ties were taken")
                                : "; the ties are kept for this run only: " + error;
    }
    return said;
}

}  // namespace

std::optional<PresetKind> open_page_kind(CVENTALISDlg& window) {
    if (matrix_page(window) != nullptr) {
        return PresetKind::Switcher;
    }
    if (multiview_page(window) != nullptr) {
        return PresetKind::Multiviewer;
    }
    return std::nullopt;
}

bool save_preset(CVENTALISDlg& window, const QString& name, QString& message) {
    presets::Preset preset;
    if (matrix_page(window) != nullptr) {
        // Taken from the session's record as it stands; saving does not ask the unit first, as a
        // recall does.
        preset.snapshot =
            backup::matrix_snapshot_of(page_session(window.state(), window.sessions()).switcher);
        preset.names = presets::label_names(window.state().m_input_names);
    } else if (multiview_page(window) != nullptr) {
        preset.snapshot = backup::multiview_snapshot_of(
            page_session(window.state(), window.sessions()).multiviewer);
        // A multiviewer's preset carries the session's `tie_names` instead of the input names. A
        // recall on this page does not offer them.
        preset.names = presets::label_names(window.preset_session().tie_names);
    } else {
        message = "Open a switcher's or a multiviewer's page first";
        return false;
    }
    preset.ties = window.preset_session().ties;
    if (const auto problem = PresetStore::save(name.trimmed(), preset)) {
        message = *problem;
        return false;
    }
    message = QString("Saved \"%1\"").arg(name.trimmed());
    return true;
}

bool recall_preset(CVENTALISDlg& window, const QString& name, QString& message) {
    const auto kind = open_page_kind(window);
    // A busy window refuses with an empty message; only a wrong page gets a sentence.
    if (window.is_busy() || !kind) {
        message = kind ? QString() : QString("Open a switcher's or a multiviewer's page first");
        return false;
    }
    const presets::LoadedPreset loaded = PresetStore::load(*kind, name);
    if (!loaded.preset) {
        message = words(loaded.message);
        return false;
    }
    const presets::Preset& preset = *loaded.preset;
    MainState& state = window.state();
    DeviceSession& unit = page_session(state, window.sessions());
    auto& session = window.preset_session();
    const QString title = QString("Recall \"%1\"").arg(name);
    const std::string what = "recall \"" + name.toStdString() + "\"";

    // The preset was loaded for the open page's kind, and both branches count on that: `page` is
    // used without a null check, and `std::get` further down would throw on another type.
    if (const auto* routes = std::get_if<backup::MatrixSnapshot>(&preset.snapshot)) {
        CClass_matrix_control* page = matrix_page(window);
        // Checked ahead of the read-back, so a locked page costs no exchange with the switcher and
        // raises no dialog.
        if (state.matrix_page.m_matrix_lock != 0) {
            message = presets::kLockIsOn;
            return false;
        }
        if (!read_switcher(window, *page, unit)) {
            message = "The switcher did not report its routes: nothing was sent";
            return false;
        }
        const auto lists =
            lists_for(window, preset,
                      backup::matrix_changes(backup::matrix_snapshot_of(unit.switcher), *routes),
                      /*names_apply=*/true);
        ChangesDialog dialog(title, lists, &window);
        // With nothing to list the dialog is skipped, its tick boxes do not exist, and the recall
        // goes straight on.
        if ((!lists.unit.empty() || !lists.names.empty() || !lists.ties.empty()) && !dialog.ask()) {
            message = "Recall cancelled: nothing was sent";
            return false;
        }
        // Names and ties are taken before the routes go out, and nothing below takes them back if
        // sending fails.
        const QString taken = take_setup(window, preset, dialog);
        auto desk = window.preset_desk();
        const auto outcome = presets::recall_matrix(session, desk, page->keys(), *routes, what);
        presets::follow_routes(session, desk);
        message = said_of(outcome, title) + taken;
        // A unit that already holds the preset counts as success.
        return outcome.result == presets::ApplyResult::Sent ||
               outcome.result == presets::ApplyResult::NoChange;
    }

    const auto& wanted = std::get<backup::MultiviewSnapshot>(preset.snapshot);
    CClass_16view_dlg* page = multiview_page(window);
    // Sets made before the recall stay steps of their own.
    page->set_tracker()->note_changes();
    // The read-back rewrites the record, so it has to come after `note_changes`, which finds the
    // operator's sets in that record.
    if (!read_multiviewer(window, unit)) {
        message = "The multiviewer did not report its state: nothing was sent";
        return false;
    }
    // The dialog lists what will be sent; what the unit's lock holds back is
    // listed apart.
    const backup::MultiviewSnapshot known = backup::multiview_snapshot_of(unit.multiviewer);
    const presets::MultiviewPlan plan = presets::plan_multiview_recall(known, wanted);
    auto lists = lists_for(window, preset, backup::multiview_changes(known, plan.target),
                           /*names_apply=*/false);
    lists.left_out = plan.left_out;
    ChangesDialog dialog(title, lists, &window);
    // Held-back settings alone also raise the dialog, so the operator learns of them even with
    // nothing to send. Names are not tested because they are never listed here.
    if ((!lists.unit.empty() || !lists.ties.empty() || !lists.left_out.empty()) && !dialog.ask()) {
        // The read-back may have changed the record, so the page is refreshed even though the
        // recall was cancelled.
        page->show_record_again();
        message = "Recall cancelled: nothing was sent";
        return false;
    }
    const QString taken = take_setup(window, preset, dialog);
    auto desk = window.preset_desk();
    // This gets the preset's whole state, not `plan.target`; the plan above only feeds the dialog.
    const auto outcome = presets::recall_multiview(session, desk, *page, wanted, what);
    page->show_record_again();
    message = said_of(outcome, title) + taken;
    return outcome.result == presets::ApplyResult::Sent ||
           outcome.result == presets::ApplyResult::NoChange;
}

}  // namespace kv::ui
