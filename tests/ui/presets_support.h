#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>

#include "health_support.h"
#include "keys_support.h"
#include "presets/changes_dialog.h"
#include "presets/label_ties_dialog.h"
#include "presets/preset_features.h"
#include "presets/preset_session.h"
#include "presets/preset_store.h"
#include "presets/presets_dialog.h"
#include "sim/matrix_device.h"
#include "sim/multiviewer_device.h"
#include "support/hex.h"
#include "support/raw_udp.h"

namespace kv::ui::test {

// The user's configuration (presets, names, ties) in a test folder that starts
// empty.
inline void use_empty_configuration() {
    QStandardPaths::setTestModeEnabled(true);
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).removeRecursively();
    ASSERT_FALSE(PresetStore::folder(PresetKind::Switcher).isEmpty());
}

// What the changes dialog listed, with the answer the test gives and the boxes
// it ticks.
struct ChangesAnswer {
    explicit ChangesAnswer(bool send, bool take_names = false, bool take_ties = false) {
        ChangesDialog::set_test_answerer([=, this](ChangesDialog& dialog) {
            ++asked;
            for (int i = 0; i < dialog.list()->count(); ++i)
                lines << dialog.list()->item(i)->text();
            if (dialog.name_list())
                for (int i = 0; i < dialog.name_list()->count(); ++i)
                    name_lines << dialog.name_list()->item(i)->text();
            if (dialog.tie_list())
                for (int i = 0; i < dialog.tie_list()->count(); ++i)
                    tie_lines << dialog.tie_list()->item(i)->text();
            if (auto* left = dialog.findChild<QLabel*>("changes_left_out"))
                left_out = left->text();
            if (take_names && dialog.take_names_box())
                QTest::mouseClick(dialog.take_names_box(), Qt::LeftButton);
            if (take_ties && dialog.take_ties_box())
                QTest::mouseClick(dialog.take_ties_box(), Qt::LeftButton);
            auto* button = dialog.findChild<QPushButton*>(send ? "changes_send_button"
                                                               : "changes_cancel_button");
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
        });
    }
    ~ChangesAnswer() { ChangesDialog::set_test_answerer(nullptr); }
    int asked = 0;
    QStringList lines;
    QStringList name_lines;
    QStringList tie_lines;
    QString left_out;
};

// Ctrl+Z / Ctrl+Shift+Z as the operator presses them on a widget of the window.
inline void press_undo(QWidget* on, bool redo = false) {
    QTest::keyClick(on, Qt::Key_Z,
                    redo ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
}

// The switcher's page over the LAN against the simulator, with the presets'
// dialogs and the undo keys within reach.
class PresetsFixture : public HealthFixture {
public:
    PresetFeatures& features() { return *window().preset_features(); }

    // The texts the switcher received from request `first` on.
    std::vector<std::string> texts_from(std::size_t first) {
        std::vector<std::string> out;
        const auto entries = simulator.log()->entries();
        for (std::size_t i = first; i < entries.size(); ++i)
            out.emplace_back(entries[i].bytes.begin(), entries[i].bytes.end());
        return out;
    }
    std::size_t logged() { return simulator.log()->entries().size(); }
    // Lets the panel's last sends arrive, then gives what the switcher got.
    std::vector<std::string> settle_and_read(std::size_t first) {
        QTest::qWait(60);
        return texts_from(first);
    }

    void take(int input, std::initializer_list<int> outputs) {
        click_key("input", input);
        for (int o : outputs)
            click_key("output", o);
        click("apply_button");
    }

    PresetsDialog* presets_dialog() {
        auto* dialog = qobject_cast<PresetsDialog*>(window().open_presets());
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }
    void save_preset(const char* name) {
        PresetsDialog* dialog = presets_dialog();
        dialog->findChild<QLineEdit*>("preset_name")->setText(QString::fromUtf8(name));
        QTest::mouseClick(dialog->findChild<QPushButton*>("preset_save_button"), Qt::LeftButton);
        close_dialog(dialog);
    }
    // Recalls through the dialog; gives its status line.
    QString recall_preset(const char* name) {
        PresetsDialog* dialog = presets_dialog();
        dialog->findChild<QLineEdit*>("preset_name")->setText(QString::fromUtf8(name));
        QTest::mouseClick(dialog->findChild<QPushButton*>("preset_recall_button"), Qt::LeftButton);
        const QString said = dialog->status()->text();
        close_dialog(dialog);
        return said;
    }
    // Closed as the operator closes it. The dialog deletes itself once the event
    // loop turns, and it turns before the operator's next click: the turn is
    // taken here, so the next presets_dialog() is a new dialog and not this one
    // on its way out (which any wait of the next recall would delete under it).
    static void close_dialog(PresetsDialog* dialog) {
        QPointer<PresetsDialog> closing(dialog);
        dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(closing.isNull());
    }
    void activate_main_window() {
        window().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window()));
    }
    // Ctrl+Z on the page, as the operator presses it.
    void undo_key(bool redo = false) {
        activate_main_window();
        page()->setFocus();
        press_undo(page(), redo);
    }
    QString notice() { return features().notice()->text(); }

    // Another controller on the LAN sends a routing text to the switcher.
    void other_controller_sends(const std::string& text) {
        kv::test::RawUdp other(kv::test::kLoopback, 0);
        ASSERT_TRUE(other.bound());
        const std::size_t before = logged();
        other.send(Bytes(text.begin(), text.end()),
                   kv::test::RawUdp::endpoint(kv::test::kLoopback, services.udp.device_port));
        ASSERT_TRUE(log_reaches(before + 1));
    }
};

}  // namespace kv::ui::test
