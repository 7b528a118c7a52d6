/*
 * Covers the names an operator gives to a switcher's inputs, from the file that stores them to the
 * places where they are shown and typed. The store tests work on a file in a temporary folder. The
 * panel tests open a page, fill in the names dialog and follow the names into the tooltips, the
 * state, the JSON file and the command bar. Input numbers start at 1 and the stored arrays at 0,
 * so input 3 is found at index 2.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPushButton>

#include "keys/input_names_dialog.h"
#include "keys/input_names_store.h"
#include "keys_support.h"
#include "matrix_page_support.h"

namespace kv::ui {
namespace {

// Inputs that are not given keep their default, so a test lists just the names it needs. The input
// must be at least 1, as it is turned into an index by taking 1 away: input 8 fills index 7.
InputNames names_of(std::initializer_list<std::pair<int, const char*>> given) {
    InputNames names;
    for (const auto& [input, name] : given)
        names.names[static_cast<std::size_t>(input - 1)] = name;
    return names;
}

// A file that cannot be opened fails the test. Content that is not a JSON object comes back as an
// empty object, in which the lookups that follow find nothing.
QJsonObject read_json(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QJsonDocument::fromJson(file.readAll()).object();
}

TEST(InputNamesStore, KeepsEachSwitchersNamesApart) {
    QTemporaryDir dir;
    // The folder sub does not exist yet, so the first save has to create it.
    const InputNamesStore store(dir.path() + "/sub/input-names.json");
    QString error;
    const InputNames first = names_of({{1, "CAM 1"}, {3, "摄像机 3"}});
    const InputNames second = names_of({{8, "Studio B"}});
    ASSERT_TRUE(store.save("MATRIX_192.168.1.50", first, &error)) << error.toStdString();
    ASSERT_TRUE(store.save("MATRIX", second, &error)) << error.toStdString();

    EXPECT_EQ(store.load("MATRIX_192.168.1.50"), first);
    EXPECT_EQ(store.load("MATRIX"), second);
    // This key differs from a saved one in its last digit alone and still has no names: keys are
    // matched whole, and an unknown switcher reads as unnamed.
    EXPECT_EQ(store.load("MATRIX_192.168.1.51"), InputNames{});
    const QJsonObject json = read_json(store.path());
    EXPECT_EQ(json["switchers"].toObject()["MATRIX"].toArray().at(7).toString(), "Studio B");

    // Names all cleared: the switcher goes from the file, the others stay.
    ASSERT_TRUE(store.save("MATRIX", InputNames{}, &error));
    EXPECT_FALSE(read_json(store.path())["switchers"].toObject().contains("MATRIX"));
    EXPECT_EQ(store.load("MATRIX_192.168.1.50"), first);
}

TEST(InputNamesStore, ADamagedFileReadsAsNoNamesAndIsNeverWrittenOver) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/input-names.json";
    // Three kinds of damage: text that breaks off in the middle, valid JSON whose switchers is an
    // array and not an object, and valid JSON whose top level is an array.
    for (const QByteArray& damaged : {QByteArray("{\"switchers\": [1, 2"),
                                      QByteArray("{\"switchers\": [\"CAM\"]}"), QByteArray("[]")}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
        // Closing writes the buffered bytes out before the store reads them, and lets the same
        // QFile be opened for reading further down.
        file.close();
        const InputNamesStore store(path);
        EXPECT_EQ(store.load("MATRIX"), InputNames{});
        QString error;
        // Saving has to fail and say why, because replacing the file would destroy names that
        // might still be rescued from it by hand.
        EXPECT_FALSE(store.save("MATRIX", names_of({{1, "CAM 1"}}), &error));
        EXPECT_EQ(error, path + " is damaged; it was left as it is.");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), damaged);
    }
}

class InputNamesOnThePanel : public testing::Test, protected test::MatrixPageFixture {
protected:
    void open_page() {
        switcher_on_network();
        ASSERT_NE(choose_device(), nullptr);
        test::bring_to_front(window());
    }
    KeyboardRouting* routing() { return test::routing_of(window()); }
    CommandBar* bar() { return test::bar_of(window()); }

    // The operator types the names into the dialog and presses OK.
    InputNamesDialog* name_inputs(std::initializer_list<std::pair<int, const char*>> given) {
        InputNamesDialog* dialog = routing()->edit_input_names();
        EXPECT_NE(dialog, nullptr);
        // EXPECT does not stop the function, so a null dialog has to leave here before it is used.
        if (!dialog)
            return nullptr;
        EXPECT_TRUE(dialog->isVisible());
        for (const auto& [input, name] : given) {
            QLineEdit* field = dialog->name_field(input);
            field->setFocus();
            // Select all and delete first, so that a name the field already shows is replaced and
            // not added to.
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_Delete);
            test::type_text(field, QString::fromUtf8(name));
        }
        auto* box = dialog->findChild<QDialogButtonBox*>();
        QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
        return dialog;
    }
    QString tooltip(int input) { return button(QString("input_key_%1").arg(input))->toolTip(); }
    QString names_file() {
        // Must follow the path the program builds for its settings, a folder with the
        // application's name inside the configuration folder, or the tests would look for the file
        // in the wrong place.
        return config.path() + "/" + QCoreApplication::applicationName() + "/input-names.json";
    }

    test::ConfigFolder config;
};

TEST_F(InputNamesOnThePanel, NamesShowOnTheInputKeysAndAreKeptForTheSwitcher) {
    open_page();
    // QPointer turns null when the dialog is deleted, so the check below accepts a dialog that is
    // gone as well as one that is merely hidden.
    QPointer<InputNamesDialog> dialog = name_inputs({{3, "CAM 3"}, {5, " Studio B "}});
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible()) << "OK closed it";

    EXPECT_EQ(tooltip(3), "CAM 3");
    // The spaces typed around the name are trimmed before it is shown or stored.
    EXPECT_EQ(tooltip(5), "Studio B");
    EXPECT_EQ(tooltip(1), "");
    EXPECT_EQ(state.m_input_names, names_of({{3, "CAM 3"}, {5, "Studio B"}}));
    // The switcher's entry is keyed by its name and number together, and input n is at index n - 1
    // of the array.
    const QJsonArray kept =
        read_json(names_file())["switchers"].toObject()["name:MATRIX number:1"].toArray();
    EXPECT_EQ(kept.at(2).toString(), "CAM 3");
    EXPECT_EQ(kept.at(4).toString(), "Studio B");
    EXPECT_EQ(simulator.log()->size(), 1u) << "naming sends nothing";

    // The bar takes the names and shows them.
    test::run_line(window(), "studio b>1,2");
    ASSERT_TRUE(log_reaches(2));
    EXPECT_EQ(received(1), "5V1,2.");
    EXPECT_EQ(bar()->message()->text(), "Route Studio B (input 5) to outputs 1, 2");
}

TEST_F(InputNamesOnThePanel, TheNamesComeBackWhenTheSwitchersPageOpensAgain) {
    open_page();
    name_inputs({{2, "摄像机 2"}});
    // Emptied by hand, so that opening the page again has to load the names instead of finding
    // them still in the state.
    state.m_input_names = {};
    window().on_device_selected(0);
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(tooltip(2), QString::fromUtf8("摄像机 2"));
    EXPECT_EQ(state.m_input_names, names_of({{2, "摄像机 2"}}));
}

TEST_F(InputNamesOnThePanel, ARefusedNameKeepsTheDialogOpenWithTheReason) {
    open_page();
    // Input 1 is acceptable and input 2 is not. The names are taken all together or not at all, so
    // CAM 1 must not reach the file, the state or the tooltip either.
    QPointer<InputNamesDialog> dialog = name_inputs({{1, "CAM 1"}, {2, "lock"}});
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->problem()->text(),
              "Input 2: A name cannot start with the command word \"lock\".");
    EXPECT_EQ(dialog->focusWidget(), dialog->name_field(2));
    EXPECT_EQ(dialog->name_field(1)->text(), "CAM 1") << "nothing typed is lost";
    EXPECT_FALSE(QFile::exists(names_file()));
    EXPECT_EQ(state.m_input_names, InputNames{});
    EXPECT_EQ(tooltip(1), "");

    QLineEdit* second = dialog->name_field(2);
    QTest::keyClick(second, Qt::Key_A, Qt::ControlModifier);
    // Lockup is accepted because the rule is about the whole word lock, not about a longer word
    // that begins with the same letters.
    QTest::keyClicks(second, "Lockup");
    QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
    EXPECT_EQ(tooltip(2), "Lockup");
    EXPECT_TRUE(QFile::exists(names_file()));
}

// The field shows the label an unnamed input gets, and a name too long for a
// label is refused with the reason, never cut without a word.
TEST_F(InputNamesOnThePanel, ANameTooLongIsRefusedNotCut) {
    open_page();
    InputNamesDialog* dialog = routing()->edit_input_names();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->name_field(1)->placeholderText(), "IN 1");
    EXPECT_EQ(dialog->name_field(8)->placeholderText(), "IN 8");
    QLineEdit* field = dialog->name_field(1);
    field->setFocus();
    // Three characters, a space, six letters, a space and six digits make 17, one over the limit
    // of 16. The field has to hold them all, or a shortened name would pass where this one must be
    // refused.
    test::type_text(field, QString::fromUtf8("演播室 Kamera 123456"));
    EXPECT_EQ(field->text(), QString::fromUtf8("演播室 Kamera 123456")) << "17 units, all kept";
    QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->problem()->text(), "Input 1: A name takes at most 16 characters.");
    EXPECT_EQ(state.m_input_names, InputNames{});
}

TEST_F(InputNamesOnThePanel, NamesCompleteInTheBar) {
    open_page();
    name_inputs({{3, "CAM 3"}, {4, "CAM 4"}, {6, "Studio"}});
    test::press_ctrl_k(window());
    QLineEdit* field = bar()->field();
    // Two letters in lower case match CAM 3 and CAM 4 but not Studio, hence a count of 2.
    QTest::keyClicks(field, "ca");
    QAbstractItemView* popup = bar()->completer()->popup();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(bar()->completer()->completionCount(), 2);

    // The keys go to the list, not to the field. The first Down selects CAM 3, the second CAM 4,
    // and Return puts that name in the field without running a command.
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(field->text(), "CAM 4");
    EXPECT_TRUE(bar()->isVisible()) << "Enter in the list only completes";
    EXPECT_EQ(simulator.log()->size(), 1u);

    // The typing goes on after the completed name, so the whole line is CAM 4>2.
    QTest::keyClicks(field, ">2");
    EXPECT_EQ(bar()->message()->text(), "Route CAM 4 (input 4) to output 2");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(log_reaches(2));
    EXPECT_EQ(received(1), "4V2.");
}

TEST_F(InputNamesOnThePanel, TheMenuItemIsThereWhileASwitchersPageIs) {
    // Brings up the window before a device is chosen. Without a switcher's page there are no
    // inputs to name, and the call returns null instead of a dialog.
    window();
    EXPECT_EQ(routing()->edit_input_names(), nullptr) << "no switcher";
    open_page();
    QMenu* menu = window().window_menu();
    ASSERT_TRUE(menu->actions().contains(routing()->names_action()));
    EXPECT_EQ(routing()->names_action()->text(), "Input names...");
    // popup() returns at once, unlike exec(), so the action can be checked while the menu is open.
    menu->popup(window().mapToGlobal(QPoint(0, 0)));
    EXPECT_TRUE(routing()->names_action()->isEnabled());
    menu->hide();
    routing()->names_action()->trigger();
    // trigger() hands back no pointer, so the dialog is looked up by its object name among the
    // window's children.
    auto* dialog = window().findChild<InputNamesDialog*>("input_names_dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    dialog->reject();
}

}  // namespace
}  // namespace kv::ui
