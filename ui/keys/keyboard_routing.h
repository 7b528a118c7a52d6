#pragma once

#include <QObject>
#include <QPointer>

#include "command_bar/bar_run.h"
#include "keys/input_names_store.h"

class QAction;

namespace kv::ui {

class CVENTALISDlg;
class CommandBar;
class InputNamesDialog;

// The keyboard's way into the main window: the command bar on Ctrl+K, the
// "Input names..." dialog from the window menu, the names on the input keys'
// tooltips, and no shortcut taken from a focused text field. Nothing here sends
// anything or changes a screen until the operator asks for it.
class KeyboardRouting : public QObject {
    Q_OBJECT

public:
    KeyboardRouting(CVENTALISDlg& window, InputNamesStore store = InputNamesStore());

    CommandBar* bar() const { return bar_; }
    void open_bar();

    // Opens the dialog for the switcher whose page is shown (none otherwise);
    // its OK keeps the names and shows them.
    InputNamesDialog* edit_input_names();

    // Runs a command on the page shown, as the page's own controls would.
    BarOutcome run(const BarCommand& command);

    // The key the names of the shown switcher are kept under; empty without one.
    QString device_key() const;

    // The shown switcher's names become `names`: kept, shown, and the labels
    // that follow its routes carry them. False, with the reason, when they
    // could not be kept.
    bool keep_names(const InputNames& names, QString* error);

    QAction* bar_action() const { return bar_action_; }
    QAction* names_action() const { return names_action_; }

private:
    void on_page_about_to_open();
    void on_page_opened(QWidget* page);
    void names_taken(const InputNames& names);
    // The key of the selected device when it is a switcher; empty otherwise.
    QString selected_switcher_key() const;
    void show_names();
    void place_bar();

    CVENTALISDlg& window_;
    InputNamesStore store_;
    CommandBar* bar_ = nullptr;
    QAction* bar_action_ = nullptr;
    QAction* names_action_ = nullptr;
    QPointer<InputNamesDialog> dialog_;
};

}  // namespace kv::ui
