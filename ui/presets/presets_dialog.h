#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kv::ui {

class CVENTALISDlg;

// Named presets of the open page's unit: save what it holds now under a name
// (a preset of that name and kind is replaced only once the operator agrees),
// or recall one (its changes are shown before anything is sent). Results show
// in the dialog's own status line, which never makes the dialog grow.
class PresetsDialog : public QDialog {
    Q_OBJECT

public:
    explicit PresetsDialog(CVENTALISDlg& window);

    void refresh_list();
    void on_save();
    void on_recall();

    QLabel* status() const { return status_; }

    // Asked before a preset is replaced; tests answer instead of a person.
    using ReplaceAnswerer = std::function<bool(const QString& question)>;
    static void set_replace_answerer(ReplaceAnswerer answerer);

private:
    bool may_replace(const QString& name);
    void say(const QString& text);

    CVENTALISDlg& window_;
    QListWidget* list_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLabel* status_ = nullptr;
};

}  // namespace kv::ui
