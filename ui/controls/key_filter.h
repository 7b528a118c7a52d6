#pragma once

#include <QObject>

namespace kv::ui {

// Swallows Enter and Esc key presses addressed to a window or any of its
// controls, so neither closes a dialog. An open drop-down list is a popup
// window of its own and keeps both keys, and so does a child page that handles
// them itself (see keeps_enter_and_escape).
class EnterEscapeFilter : public QObject {
    Q_OBJECT

public:
    // Watches `window` and every child it has now or gets later.
    explicit EnterEscapeFilter(QWidget* window, const char* trace_line = nullptr);

    // Marks a page that acts on Enter and Esc in its own controls: the filters of
    // the windows around it leave those keys to it.
    static void keeps_enter_and_escape(QWidget* page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* object);

    QWidget* window_;
    const char* trace_line_;
};

}  // namespace kv::ui
