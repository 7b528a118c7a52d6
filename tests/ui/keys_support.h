#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "app/main_window.h"
#include "keys/command_bar.h"
#include "keys/keyboard_routing.h"

namespace kv::ui::test {

// The user's configuration folder moved to a fresh temporary one for as long as
// the object lives, so names saved by a test never reach the real one.
class ConfigFolder {
public:
    ConfigFolder()
        : old_(qgetenv("XDG_CONFIG_HOME")), had_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
        EXPECT_TRUE(dir_.isValid());
        qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
    }
    ~ConfigFolder() {
        if (had_)
            qputenv("XDG_CONFIG_HOME", old_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QByteArray old_;
    bool had_;
};

inline KeyboardRouting* routing_of(CVENTALISDlg& w) {
    auto* r = w.findChild<KeyboardRouting*>("keyboard_routing");
    EXPECT_NE(r, nullptr);
    return r;
}

inline CommandBar* bar_of(CVENTALISDlg& w) {
    auto* b = w.findChild<CommandBar*>("command_bar");
    EXPECT_NE(b, nullptr);
    return b;
}

// The window in front, as the operator's keys need it.
inline void bring_to_front(CVENTALISDlg& w) {
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Ctrl+K where the operator's focus is.
inline void press_ctrl_k(CVENTALISDlg& w) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : &w, Qt::Key_K, Qt::ControlModifier);
}

// Types `text` key by key; characters beyond Latin-1 arrive as the text of a key
// press, as an input method hands them over.
inline void type_text(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// The operator opens the bar, types the line and presses Enter.
inline void run_line(CVENTALISDlg& w, const QString& line) {
    CommandBar* bar = bar_of(w);
    if (!bar->isVisible())
        press_ctrl_k(w);
    ASSERT_TRUE(bar->isVisible());
    ASSERT_TRUE(bar->field()->hasFocus());
    QTest::keyClick(bar->field(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(bar->field(), Qt::Key_Delete);
    type_text(bar->field(), line);
    ASSERT_EQ(bar->field()->text(), line);
    QTest::keyClick(bar->field(), Qt::Key_Return);
}

}  // namespace kv::ui::test
