#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "keys/input_names_store.h"

class QAction;
class QDialog;
class QLabel;

namespace kv::ui {

class CVENTALISDlg;
class CSetConfigure;
class HealthFeatures;
class LabelTiesDialog;
class PresetsDialog;

// The window menu's presets, label ties and undo: "Presets...", "Labels follow
// routes...", Undo and Redo with what they would undo in their text, the keys
// Ctrl+Z and Ctrl+Shift+Z, and a short notice after each. The ties are kept
// per switcher beside its input names and come back when its page opens; the
// labels are sent again when the tied multiviewer's link comes back. Nothing
// here sends anything until the operator makes ties or asks for a change.
class PresetFeatures : public QObject {
    Q_OBJECT

public:
    // How long the notice after an undo stays.
    static constexpr int kNoticeMs = 6000;

    explicit PresetFeatures(CVENTALISDlg& window, InputNamesStore store = InputNamesStore());

    QAction* undo_action() const { return undo_action_; }
    QAction* redo_action() const { return redo_action_; }
    QLabel* notice() const { return notice_; }

    QDialog* open_presets();
    QDialog* open_label_ties();

    void undo();
    void redo();

    // Hears of the tied multiviewer's link coming back from these.
    void listen_to(HealthFeatures& health);
    void listen_to(CSetConfigure& configure);

    // The ties just made on the dialog: kept for the switcher and labelled.
    void take_ties(presets::LabelTies ties, QString* problem);
    // A recall's choice: the preset's ties become the switcher's (labels go
    // once its routes are known).
    void keep_ties(const presets::LabelTies& ties, QString* problem);

    // The tied multiviewer's serial line opened again, or a multiviewer on the
    // LAN answers after a silence.
    void serial_line_back();
    void device_answers_again();

    void show_notice(const QString& text);
    // The menu entries say what the keys would do now.
    void update_menu();

private:
    void on_page_about_to_open();
    void undo_or_redo(bool undoing);
    QString ties_key() const;

    CVENTALISDlg& window_;
    InputNamesStore store_;
    QAction* undo_action_ = nullptr;
    QAction* redo_action_ = nullptr;
    QLabel* notice_ = nullptr;
    QTimer notice_timer_;
    QPointer<PresetsDialog> presets_dialog_;
    QPointer<LabelTiesDialog> ties_dialog_;
    // The switcher the session's ties are kept under; empty before any.
    QString ties_key_;
};

}  // namespace kv::ui
