/*
 * Finds the operator's sets by comparing the unit's record with the snapshot in `known_`, the
 * state last accounted for. The event filter runs `note_changes` before a press reaches its
 * widget, so the difference belongs to what was done earlier. Code that changes the record for
 * other reasons calls `forget_changes` to move the baseline.
 */
#include "presets/multiview_set_tracker.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "app/main_window.h"
#include "app/selected_session.h"
#include "presets/preset_session.h"

namespace kv::ui {

MultiviewSetTracker::MultiviewSetTracker(MainState& state, DeviceSessions& sessions, QWidget& page)
    : QObject(&page), state_(state), sessions_(sessions), page_(page) {
    setObjectName("multiview_set_tracker");
    qApp->installEventFilter(this);
}

MultiviewSetTracker::~MultiviewSetTracker() {
    qApp->removeEventFilter(this);
}

void MultiviewSetTracker::note_changes() {
    const DeviceSession& unit = page_session(state_, sessions_);
    const backup::MultiviewSnapshot now = backup::multiview_snapshot_of(unit.multiviewer);
    auto* main_window = qobject_cast<CVENTALISDlg*>(page_.window());
    // The first look has nothing to compare with and only sets the baseline.
    if (known_ && main_window != nullptr) {
        presets::multiview_state_changed(main_window->preset_session(), unit, *known_);
    }
    known_ = now;
}

void MultiviewSetTracker::forget_changes() {
    known_ = backup::multiview_snapshot_of(page_session(state_, sessions_).multiviewer);
}

bool MultiviewSetTracker::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // A key bound to a shortcut, such as Ctrl+Z, may arrive only as ShortcutOverride, ahead of the
    // shortcut's action, so the last set is noted before the undo runs.
    if ((type == QEvent::MouseButtonPress || type == QEvent::KeyPress ||
         type == QEvent::ShortcutOverride) &&
        watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == page_.window()) {
        note_changes();
    }
    return false;
}

}  // namespace kv::ui
