#pragma once

#include <QObject>
#include <optional>

#include "backup/snapshot.h"

namespace kv {
struct MainState;
class DeviceSessions;
}  // namespace kv

namespace kv::ui {

// Keeps the operator's sets on a multiviewer's pages for undo. A set is seen
// when the operator next presses a key or a mouse button in the window (Ctrl+Z
// among them), so a set is one step however many frames it sent, and a wait
// inside it never splits it.
class MultiviewSetTracker : public QObject {
    Q_OBJECT

public:
    MultiviewSetTracker(MainState& state, DeviceSessions& sessions, QWidget& page);
    ~MultiviewSetTracker() override;

    // What changed since last looked at becomes one undo step.
    void note_changes();
    // The unit's state as it is now is the unit's own: a read-back, a recall or
    // an undo put it there, not a set.
    void forget_changes();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainState& state_;
    DeviceSessions& sessions_;
    QWidget& page_;
    std::optional<backup::MultiviewSnapshot> known_;
};

}  // namespace kv::ui
