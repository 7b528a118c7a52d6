#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kv::ui {

class CVENTALISDlg;

// Named presets of the open page's unit: save what it holds now under a name,
// or recall one (its changes are shown before anything is sent). Results show
// in the dialog's own status line.
class PresetsDialog : public QDialog {
    Q_OBJECT

public:
    explicit PresetsDialog(CVENTALISDlg& window);

    void refresh_list();
    void on_save();
    void on_recall();

    QLabel* status() const { return status_; }

private:
    CVENTALISDlg& window_;
    QListWidget* list_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLabel* status_ = nullptr;
};

}  // namespace kv::ui
