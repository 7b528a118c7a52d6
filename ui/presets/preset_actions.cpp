/*
 * Carries out save, recall, undo and redo on the page open in the window, whose kind is found by
 * casting window.page(). A recall keeps a fixed order: load the file, read the unit into the
 * state, compare, ask, take over names and ties, send. Its early returns all come before the
 * sending, so a failed or cancelled recall changes nothing on the unit. Save and recall report
 * through message, while undo and redo use the window's message service.
 */
#include "presets/preset_actions.h"

#include <optional>

#include "app/main_window.h"
#include "backup/snapshot.h"
#include "backup/snapshot_diff.h"
#include "matrix/matrix_page.h"
#include "matrix/route_read_back.h"
#include "multiview/multiview_page.h"
#include "multiview/multiview_read_back.h"
#include "presets/changes_dialog.h"
#include "presets/multiview_set_tracker.h"
#include "presets/preset_session.h"
#include "presets/preset_store.h"

namespace kv::ui {
namespace {

// Null when no page is open or the open one is of another kind; callers use that as the test for
// the kind.
CClass_matrix_control* matrix_page(CVENTALISDlg& window) {
    return qobject_cast<CClass_matrix_control*>(window.page());
}

CClass_16view_dlg* multiview_page(CVENTALISDlg& window) {
    return qobject_cast<CClass_16view_dlg*>(window.page());
}

bool read_multiviewer(CVENTALISDlg& window) {
    MainState& state = window.state();
    // The scope object lives until the return, so it covers the whole read-back, with a time bound
    // worked out for the current link mode.
    CVENTALISDlg::BusyScope busy(window, multiview_read_back_bound_ms(state.m_eState));
    return state.m_eState == kModeSerial ? get_all_16_view_data_com(state, window.services())
                                         : get_all_16_view_data_net(state, window.services());
}

bool read_switcher(CVENTALISDlg& window, CClass_matrix_control& page) {
    MainState& state = window.state();
    CVENTALISDlg::BusyScope busy(window, route_read_back_bound_ms(state.m_eState));
    return read_routes(state, window.services(), page.keys());
}

// An empty text means there is nothing to tell the operator, as with NothingToUndo; undo_or_redo
// then shows no notice.
QString outcome_text(presets::ApplyResult result, const QString& what) {
    using presets::ApplyResult;
    switch (result) {
        case ApplyResult::Sent:
            return what + ": sent";
        case ApplyResult::NoChange:
            return what + ": nothing to change";
        case ApplyResult::NotSent:
            return what + ": a command did not go out; the page shows what the unit was told";
        case ApplyResult::NoDevice:
            return "Please choose a device";
        case ApplyResult::OtherDevice:
        case ApplyResult::WrongPage:
            return what + ": the change was made on another unit; open its page first";
        case ApplyResult::NothingToUndo:
            return {};
    }
    return {};
}

void take_names_and_ties(presets::PresetSession& session, MainState& state,
                         const presets::Preset& preset) {
    presets::take_preset_names(session, state, preset.names);
    // Replaces the ties outright, so a preset saved without any clears those of the session.
    session.ties = preset.ties;
    session.said_labels_not_sent = false;
}

void undo_or_redo(CVENTALISDlg& window, bool undo) {
    CClass_matrix_control* matrix = matrix_page(window);
    CClass_16view_dlg* multiview = multiview_page(window);
    if (window.is_busy() || (matrix == nullptr && multiview == nullptr)) {
        return;
    }
    // Sets made since the last look become a step first, so that undo takes back the newest one
    // and not an older step.
    if (multiview != nullptr) {
        multiview->set_tracker()->note_changes();
    }
    // The check above leaves exactly one page non-null, so one of view and screen is null and the
    // other shows which kind of unit is meant.
    MatrixView* view = matrix != nullptr ? &matrix->keys() : nullptr;
    PreviewScreen* screen = multiview;
    auto& session = window.preset_session();
    const auto result =
        undo ? presets::undo(session, window.state(), window.services(), view, screen)
             : presets::redo(session, window.state(), window.services(), view, screen);
    // NotSent redraws as well, because commands that went out before the failed one may have
    // altered the record.
    if (multiview != nullptr &&
        (result == presets::ApplyResult::Sent || result == presets::ApplyResult::NotSent)) {
        multiview->show_record_again();
    }
    const QString text = outcome_text(result, undo ? "Undo" : "Redo");
    // Success stays silent, and so does NoChange; the page itself is the answer.
    if (result != presets::ApplyResult::Sent && result != presets::ApplyResult::NoChange &&
        !text.isEmpty() && window.services().messages != nullptr) {
        window.services().messages->notice(text.toStdString());
    }
}

}  // namespace

bool open_page_is_matrix(CVENTALISDlg& window, bool& open) {
    open = matrix_page(window) != nullptr || multiview_page(window) != nullptr;
    return matrix_page(window) != nullptr;
}

// Unlike recall_preset, this does no read-back: the snapshot is the state as it stands, even if
// the unit has since been changed from elsewhere.
bool save_preset(CVENTALISDlg& window, const QString& name, QString& message) {
    presets::Preset preset;
    if (matrix_page(window) != nullptr) {
        preset.snapshot = backup::matrix_snapshot_of(window.state());
    } else if (multiview_page(window) != nullptr) {
        preset.snapshot = backup::multiview_snapshot_of(window.state());
    } else {
        message = "Open a switcher's or a multiviewer's page first";
        return false;
    }
    preset.names = presets::label_names(window.preset_session(), window.state());
    preset.ties = window.preset_session().ties;
    // The optional carries the problem, so a filled one is the failure and an empty one means
    // saved.
    if (const auto problem = PresetStore::save(name.trimmed(), preset)) {
        message = *problem;
        return false;
    }
    message = QString("Saved \"%1\"").arg(name.trimmed());
    return true;
}

bool recall_preset(CVENTALISDlg& window, const QString& name, QString& message) {
    // Returns with message untouched, so a request made while the window is busy is dropped
    // without a word.
    if (window.is_busy()) {
        return false;
    }
    const presets::LoadedPreset loaded = PresetStore::load(name);
    if (!loaded.preset) {
        message = QString::fromStdString(loaded.message);
        return false;
    }
    const presets::Preset& preset = *loaded.preset;
    MainState& state = window.state();
    const Services& services = window.services();
    auto& session = window.preset_session();
    const QString title = QString("Recall \"%1\"").arg(name);

    // The kind of snapshot in the file, not the open page, decides the branch; the page must then
    // match it.
    if (const auto* routes = std::get_if<backup::MatrixSnapshot>(&preset.snapshot)) {
        CClass_matrix_control* page = matrix_page(window);
        if (page == nullptr) {
            message = "This preset holds a switcher's routes: open a switcher's page first";
            return false;
        }
        // Brings the state up to date first. Otherwise the comparison below would run against
        // remembered routes and could miss a change made at the unit.
        if (!read_switcher(window, *page)) {
            message = "The switcher did not report its routes: nothing was sent";
            return false;
        }
        const auto changes = backup::matrix_changes(backup::matrix_snapshot_of(state), *routes);
        // With no differences the dialog is skipped, but the names and ties are still taken over
        // and recall_matrix still gives the result.
        if (!changes.empty()) {
            ChangesDialog dialog(title, changes, &window);
            if (!dialog.ask()) {
                message = "Recall cancelled: nothing was sent";
                return false;
            }
        }
        // Done only after the operator agrees, so a cancelled recall keeps the session's own names
        // and ties. They stay in place even if the sending then fails.
        take_names_and_ties(session, state, preset);
        const auto result = presets::recall_matrix(session, state, services, page->keys(), *routes);
        message = outcome_text(result, title);
        return result == presets::ApplyResult::Sent || result == presets::ApplyResult::NoChange;
    }

    // get_if has ruled out the switcher kind. If the variant ever gained a third kind, std::get
    // would throw here.
    const auto& wanted = std::get<backup::MultiviewSnapshot>(preset.snapshot);
    CClass_16view_dlg* page = multiview_page(window);
    if (page == nullptr) {
        message = "This preset holds a multiviewer's state: open a multiviewer's page first";
        return false;
    }
    // Sets made before the recall stay steps of their own.
    page->set_tracker()->note_changes();
    // The read-back overwrites the record, so it must come after note_changes; in the other order,
    // the operator's last set would be mixed up with what the unit reports.
    if (!read_multiviewer(window)) {
        message = "The multiviewer did not report its state: nothing was sent";
        return false;
    }
    const auto changes = backup::multiview_changes(backup::multiview_snapshot_of(state), wanted);
    if (!changes.empty()) {
        ChangesDialog dialog(title, changes, &window);
        if (!dialog.ask()) {
            message = "Recall cancelled: nothing was sent";
            return false;
        }
    }
    take_names_and_ties(session, state, preset);
    const auto result = presets::recall_multiview(session, state, services, *page, wanted);
    // Runs whatever the result, since the read-back alone may have changed what the page should
    // show.
    page->show_record_again();
    message = outcome_text(result, title);
    return result == presets::ApplyResult::Sent || result == presets::ApplyResult::NoChange;
}

void undo_last_change(CVENTALISDlg& window) {
    undo_or_redo(window, true);
}

void redo_last_change(CVENTALISDlg& window) {
    undo_or_redo(window, false);
}

}  // namespace kv::ui
