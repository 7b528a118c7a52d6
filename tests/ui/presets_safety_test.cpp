#include <gtest/gtest.h>

#include <QMenu>
#include <set>
#include <sstream>

#include "backup/snapshot.h"
#include "keys/command_bar.h"
#include "matrix_page_support.h"
#include "multiview_page_support.h"
#include "presets_support.h"

namespace kv::ui {
namespace {

using test::ChangesAnswer;

constexpr MatrixRow kOwnInputs = {1, 2, 3, 4, 5, 6, 7, 8};

// A switcher on the LAN with its page open; the routes it starts with are every
// input on its own output.
class OnAir : public testing::Test, protected test::PresetsFixture {
protected:
    void SetUp() override {
        test::use_empty_configuration();
        unit = switcher_on_network();
        ASSERT_NE(choose_device(), nullptr);
        ASSERT_EQ(unit->matrix()->routes, kOwnInputs);
    }

    void save_routes(const char* name, const MatrixRow& routes) {
        presets::Preset preset;
        preset.snapshot = backup::MatrixSnapshot{routes};
        ASSERT_FALSE(PresetStore::save(name, preset));
    }
    // The routing texts the panel sent from request `first` on: neither the
    // read-back frames nor what another controller sent.
    std::vector<std::string> panel_texts(std::size_t first) {
        QTest::qWait(60);
        std::vector<std::string> out;
        const auto entries = simulator.log()->entries();
        for (std::size_t i = first; i < entries.size(); ++i) {
            const auto& bytes = entries[i].bytes;
            if (others.count(i) == 0 && !bytes.empty() && bytes[0] != 0xA5)
                out.emplace_back(bytes.begin(), bytes.end());
        }
        return out;
    }
    void other_sends(const std::string& text) {
        others.insert(logged());
        other_controller_sends(text);
    }
    void lock() { click("lock_button"); }

    std::shared_ptr<sim::Device> unit;
    std::set<std::size_t> others;
};

// ONE TO ALL from 2, input 5 to outputs 3 and 4, LOCK: no road sends a routing
// text, each says why; unlocked, undo sends the two outputs back and no stray
// selection is ever sent.
TEST_F(OnAir, LockHoldsEveryRoadThatSendsARoutingText) {
    save_routes("Own", kOwnInputs);
    click_key("input", 2);
    click("one_to_all_button");
    take(5, {3, 4});
    const MatrixRow taken = {2, 2, 5, 5, 2, 2, 2, 2};
    ASSERT_TRUE(log_reaches(3));
    lock();

    const std::size_t locked_at = logged();
    undo_key();
    EXPECT_EQ(notice(), "LOCK is on: nothing was sent");
    undo_key(/*redo=*/true);
    EXPECT_EQ(notice(), "Nothing to redo");
    test::run_line(window(), "3>1");
    EXPECT_EQ(test::bar_of(window())->message()->text(), "LOCK is on: nothing was sent");
    QTest::keyClick(test::bar_of(window())->field(), Qt::Key_Escape);
    EXPECT_EQ(recall_preset("Own"), "LOCK is on: nothing was sent");
    QTest::qWait(100);
    EXPECT_EQ(logged(), locked_at) << "not even a read-back";
    EXPECT_EQ(unit->matrix()->routes, taken);
    EXPECT_EQ(window().preset_session().history.undo_count(), 2u) << "the step is still there";

    lock();
    undo_key();
    EXPECT_EQ(panel_texts(locked_at), std::vector<std::string>{"2V3,4."});
    EXPECT_EQ(unit->matrix()->routes, (MatrixRow{2, 2, 2, 2, 2, 2, 2, 2}));
    EXPECT_LE(state.matrix_page.m_matrix_input, 8);

    // No input lit after ONE TO ONE: OUTPUT 1 and APPLY send nothing.
    const std::size_t before_keys = logged();
    click("one_to_one_button");
    click_key("output", 1);
    click("apply_button");
    EXPECT_EQ(panel_texts(before_keys), std::vector<std::string>{"All#."});
}

// Another controller moved output 6 after the take; the panel does not know.
// Undo sends the two outputs the take changed, one text per input, and output 6
// keeps what the other controller gave it.
struct UndoCase {
    const char* name;
    int start_input;  // 0: ONE TO ONE first; otherwise ONE TO ALL from it
    std::vector<std::string> undo_texts;
    MatrixRow routes_after;
};

void PrintTo(const UndoCase& c, std::ostream* os) {
    *os << c.name;
}

class UndoOnAir : public OnAir, public testing::WithParamInterface<UndoCase> {};

TEST_P(UndoOnAir, PutsBackOnlyTheOutputsTheTakeChanged) {
    const UndoCase& c = GetParam();
    if (c.start_input == 0) {
        click("one_to_one_button");
    } else {
        click_key("input", c.start_input);
        click("one_to_all_button");
    }
    take(3, {1, 2});
    ASSERT_TRUE(log_reaches(3));
    other_sends("2V6.");
    const std::size_t before = logged();
    undo_key();
    EXPECT_EQ(panel_texts(before), c.undo_texts);
    EXPECT_EQ(unit->matrix()->routes, c.routes_after);
    EXPECT_EQ(notice(), "Undo input 3 to outputs 1, 2: sent");
}

INSTANTIATE_TEST_SUITE_P(
    Table, UndoOnAir,
    testing::Values(UndoCase{"AfterOneToOne", 0, {"1V1.", "2V2."}, {1, 2, 3, 4, 5, 2, 7, 8}},
                    UndoCase{"AfterOneToAll", 4, {"4V1,2."}, {4, 4, 4, 4, 4, 2, 4, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

// The watch saw another controller move output 2 after the take: undo leaves it
// and says so.
TEST_F(OnAir, UndoLeavesAnOutputTheWatchSawChangedAndNamesIt) {
    take(3, {1, 2});
    ASSERT_TRUE(log_reaches(2));
    other_sends("7V2.");
    health().set_watch_interval_ms(100);
    health().set_watching(true);
    ASSERT_TRUE(test::wait_until([&] { return session().switcher.routes[1] == 7; }));
    health().set_watching(false);

    const std::size_t before = logged();
    undo_key();
    EXPECT_EQ(panel_texts(before), std::vector<std::string>{"1V1."});
    EXPECT_EQ(unit->matrix()->routes, (MatrixRow{1, 7, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(notice(),
              "Undo input 3 to outputs 1, 2: sent; left alone: output 2 (changed "
              "since: it carries input 7 now)");
}

// "Every output to its own input" where two outputs differ: the dialog lists
// them, and only they are sent.
TEST_F(OnAir, ARecallSendsOnlyTheOutputsThatDiffer) {
    save_routes("Own", kOwnInputs);
    other_sends("8V7.");
    other_sends("7V8.");
    const std::size_t before = logged();
    ChangesAnswer answer(/*send=*/true);
    EXPECT_EQ(recall_preset("Own"), "Recall \"Own\": sent");
    EXPECT_EQ(answer.lines, QStringList({QString::fromUtf8("output 7: 8 \u2192 7"),
                                         QString::fromUtf8("output 8: 7 \u2192 8")}));
    EXPECT_EQ(panel_texts(before), (std::vector<std::string>{"7V7.", "8V8."}));
    EXPECT_EQ(unit->matrix()->routes, kOwnInputs);
}

// With the bar open, Ctrl+Z undoes the bar's own text and never brings the
// last command back for Enter to send; closed, the key is the panel's undo.
TEST_F(OnAir, TheBarNeverSendsATakeAgainByItself) {
    test::bring_to_front(window());
    test::run_line(window(), "3>1");
    ASSERT_TRUE(log_reaches(2));
    CommandBar* bar = test::bar_of(window());
    QLineEdit* field = bar->field();
    EXPECT_EQ(field->text(), "");
    const std::size_t before = logged();
    test::press_undo(field);
    EXPECT_EQ(field->text(), "") << "the command does not come back";
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClicks(field, "x");
    test::press_undo(field);
    EXPECT_EQ(field->text(), "") << "the bar's own typing is undone";
    EXPECT_EQ(panel_texts(before), std::vector<std::string>{});
    EXPECT_EQ(window().preset_session().history.undo_count(), 1u);

    QTest::keyClick(field, Qt::Key_Escape);
    ASSERT_FALSE(bar->isVisible());
    undo_key();
    EXPECT_EQ(panel_texts(before), std::vector<std::string>{"1V1."});
}

// The menu says what Ctrl+Z would undo, and when there is nothing.
TEST_F(OnAir, TheMenuSaysWhatUndoWouldDo) {
    QMenu* menu = window().window_menu();
    auto show_menu = [&] {
        menu->popup(window().mapToGlobal(QPoint(0, 0)));
        menu->hide();
    };
    show_menu();
    EXPECT_EQ(features().undo_action()->text(), "Nothing to undo\tCtrl+Z");
    EXPECT_FALSE(features().undo_action()->isEnabled());
    take(3, {1, 2});
    show_menu();
    EXPECT_EQ(features().undo_action()->text(), "Undo input 3 to outputs 1, 2\tCtrl+Z");
    EXPECT_EQ(features().redo_action()->text(), "Nothing to redo\tCtrl+Shift+Z");
    features().undo_action()->trigger();
    EXPECT_EQ(notice(), "Undo input 3 to outputs 1, 2: sent");
    EXPECT_TRUE(features().notice()->isVisible());
    show_menu();
    EXPECT_EQ(features().redo_action()->text(), "Redo input 3 to outputs 1, 2\tCtrl+Shift+Z");
    undo_key();
    EXPECT_EQ(notice(), "Nothing to undo");
}

// ---- Sequences: every road, byte-exact at the switcher --------------------------------

// One step of an operator's sequence: "take 3 1,2", "all 4", "one", "lock",
// "undo", "redo", "other 2V6." (another controller), "recall 4,4,3,4,5,6,7,8".
struct Sequence {
    const char* name;
    std::vector<std::string> steps;
    std::vector<std::string> texts;  // what the panel sent, in order
    MatrixRow routes;                // the switcher's routes at the end
};

void PrintTo(const Sequence& c, std::ostream* os) {
    *os << c.name;
}

class Sequences : public OnAir, public testing::WithParamInterface<Sequence> {
protected:
    std::vector<int> numbers(const std::string& list) {
        std::vector<int> out;
        std::stringstream in(list);
        std::string item;
        while (std::getline(in, item, ','))
            out.push_back(std::stoi(item));
        return out;
    }
    void run(const std::string& step) {
        std::stringstream in(step);
        std::string verb, a, b;
        in >> verb >> a >> b;
        if (verb == "take") {
            click_key("input", std::stoi(a));
            for (int output : numbers(b))
                click_key("output", output);
            click("apply_button");
        } else if (verb == "all") {
            click_key("input", std::stoi(a));
            click("one_to_all_button");
        } else if (verb == "one") {
            click("one_to_one_button");
        } else if (verb == "lock") {
            lock();
        } else if (verb == "undo" || verb == "redo") {
            undo_key(verb == "redo");
        } else if (verb == "other") {
            other_sends(a);
        } else if (verb == "recall") {
            MatrixRow routes{};
            const auto inputs = numbers(a);
            for (std::size_t k = 0; k < routes.size(); ++k)
                routes[k] = static_cast<std::uint8_t>(inputs.at(k));
            save_routes("seq", routes);
            ChangesAnswer answer(/*send=*/true);
            recall_preset("seq");
        } else {
            FAIL() << "unknown step " << step;
        }
        QTest::qWait(30);
    }
};

TEST_P(Sequences, SendExactlyTheTextsAndTouchNoOtherOutput) {
    for (const std::string& step : GetParam().steps)
        run(step);
    EXPECT_EQ(panel_texts(1), GetParam().texts);
    EXPECT_EQ(unit->matrix()->routes, GetParam().routes);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, Sequences,
    testing::Values(
        Sequence{"TakeUndoneAndRedone", {"take 3 1,2", "undo", "redo"},
                 {"3V1,2.", "1V1.", "2V2.", "3V1,2."}, {3, 3, 3, 4, 5, 6, 7, 8}},
        Sequence{"OneToAllAndATakeUndoneInTurn", {"all 2", "take 5 3,4", "undo", "undo"},
                 {"2All.", "5V3,4.", "2V3,4.", "1V1.", "3V3.", "4V4.", "5V5.", "6V6.", "7V7.",
                  "8V8."},
                 kOwnInputs},
        Sequence{"LockHoldsUndoUntilUnlocked", {"take 3 1", "lock", "undo", "redo", "lock", "undo"},
                 {"3V1.", "1V1."}, kOwnInputs},
        Sequence{"AnotherControllerBetweenTakeAndUndo",
                 {"one", "take 3 1,2", "other 2V6.", "undo", "redo"},
                 {"All#.", "3V1,2.", "1V1.", "2V2.", "3V1,2."}, {3, 3, 3, 4, 5, 2, 7, 8}},
        Sequence{"RecallUndone", {"recall 4,4,3,4,5,6,7,8", "undo"},
                 {"4V1,2.", "1V1.", "2V2."}, kOwnInputs},
        Sequence{"RecallHeldByLock", {"lock", "recall 4,4,4,4,4,4,4,4", "lock",
                                      "recall 4,4,4,4,4,4,4,4"},
                 {"4V1,2,3,5,6,7,8."}, {4, 4, 4, 4, 4, 4, 4, 4}},
        Sequence{"ANewTakeLeavesNothingToRedo", {"take 3 1", "undo", "take 5 2", "redo"},
                 {"3V1.", "1V1.", "5V2."}, {1, 5, 3, 4, 5, 6, 7, 8}},
        Sequence{"OneToOneUndoneAfterAnotherControllersChange",
                 {"all 6", "one", "other 3V1.", "undo"},
                 {"6All.", "All#.", "6V1,2,3,4,5,7,8."}, {6, 6, 6, 6, 6, 6, 6, 6}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// ---- A multiviewer's undo and recall --------------------------------------------------

class MultiviewOnAir : public testing::Test, protected test::MultiviewPageFixture {
protected:
    void SetUp() override { test::use_empty_configuration(); }
    std::vector<std::string> frames_from(std::size_t first) {
        QTest::qWait(60);
        std::vector<std::string> out;
        const auto entries = simulator.log()->entries();
        for (std::size_t i = first; i < entries.size(); ++i)
            out.push_back(kv::test::to_hex(entries[i].bytes));
        return out;
    }
    PresetFeatures& features() { return *window().preset_features(); }
};

// A set is one step; its undo sends that one field and nothing else.
TEST_F(MultiviewOnAir, UndoSendsOnlyTheFieldTheStepChanged) {
    auto unit = unit_on_line();
    ASSERT_NE(choose_device(), nullptr);
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    const std::size_t before_set = simulator.log()->size();
    choose(child<QComboBox>("source_list_1"), 1);
    ASSERT_TRUE(log_reaches(before_set + 1));

    const std::size_t before_undo = simulator.log()->size();
    frame()->setFocus();
    test::press_undo(frame());
    // The layout page is made again to show the record, and reads the unit back
    // as it always does when it is made; the one set is the window's source.
    std::vector<std::string> sent;
    for (const std::string& f : frames_from(before_undo))
        if (f.substr(48, 2) != "32")
            sent.push_back(f);
    ASSERT_EQ(sent.size(), 1u) << testing::PrintToString(sent);
    EXPECT_EQ(sent[0].substr(0, 50), "A5 6C 16 00 00 00 00 00 00 00 00 00 00 00 00 00 34")
        << "a window-source frame, alone: " << sent[0];
    EXPECT_EQ(unit->multiviewer()->window_source[0], 1);
}

// A locked unit is never unlocked by a recall: the layout it holds stays, no
// lock frame goes, and the operator reads what was left out.
TEST_F(MultiviewOnAir, ARecallNeverUnlocksTheUnit) {
    sim::MultiviewerDevice locked;
    locked.lock = 1;
    locked.window_count = 4;
    auto unit = unit_on_line(locked);
    ASSERT_NE(choose_device(), nullptr);
    backup::MultiviewSnapshot wanted = backup::multiview_snapshot_of(session().multiviewer);
    wanted.layout = 6;  // 16 windows
    wanted.lock = 0;
    wanted.windows[1].umd_text = u"NEW";
    presets::Preset preset;
    preset.snapshot = wanted;
    ASSERT_FALSE(PresetStore::save("Wide", preset));

    auto* dialog = qobject_cast<PresetsDialog*>(window().open_presets());
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>("preset_name")->setText("Wide");
    const std::size_t before = simulator.log()->size();
    ChangesAnswer answer(/*send=*/true);
    QTest::mouseClick(dialog->findChild<QPushButton*>("preset_recall_button"), Qt::LeftButton);
    ASSERT_EQ(answer.lines.size(), 1) << answer.lines.join(" | ").toStdString();
    EXPECT_TRUE(answer.lines[0].startsWith("window 2 umd_text: "));
    EXPECT_TRUE(answer.lines[0].endsWith(QString::fromUtf8("\u2192 \"NEW\"")));
    EXPECT_TRUE(answer.left_out.contains("layout_windows (the unit is locked)"));
    const auto sent = frames_from(before);
    ASSERT_GE(sent.size(), 2u) << "the read-back, then the one text";
    for (const std::string& frame : sent)
        EXPECT_NE(frame.substr(48, 2), "50") << "no lock frame: " << frame;
    EXPECT_EQ(unit->multiviewer()->lock, 1);
    EXPECT_EQ(unit->multiviewer()->window_count, 4);
    EXPECT_EQ(unit->multiviewer()->umd_text[1], u"NEW");
    EXPECT_TRUE(
        dialog->status()->text().contains("left alone: layout_windows (the unit is locked)"))
        << dialog->status()->text().toStdString();
}

// Switcher and multiviewer presets have names of their own; replacing one of a
// kind asks first; a preset an earlier version kept stays under its kind.
TEST_F(MultiviewOnAir, EachKindOfPresetHasItsOwnNames) {
    presets::Preset routes;
    routes.snapshot = backup::MatrixSnapshot{kOwnInputs};
    ASSERT_FALSE(PresetStore::save("Show A", routes));
    // As an earlier version kept it: beside the kinds' folders.
    const QString base = QDir(PresetStore::folder(PresetKind::Switcher)).filePath("..");
    ASSERT_TRUE(QFile::copy(QDir(PresetStore::folder(PresetKind::Switcher)).filePath("Show A.json"),
                            QDir(base).filePath("Old routes.json")));

    unit_on_line();
    ASSERT_NE(choose_device(), nullptr);
    auto* dialog = qobject_cast<PresetsDialog*>(window().open_presets());
    auto* list = dialog->findChild<QListWidget*>("preset_list");
    EXPECT_EQ(list->count(), 0) << "the switcher's presets are not listed here";
    dialog->findChild<QLineEdit*>("preset_name")->setText("Show A");
    QTest::mouseClick(dialog->findChild<QPushButton*>("preset_save_button"), Qt::LeftButton);
    EXPECT_EQ(dialog->status()->text(), "Saved \"Show A\"");
    EXPECT_EQ(PresetStore::names(PresetKind::Multiviewer), QStringList{"Show A"});
    EXPECT_EQ(PresetStore::names(PresetKind::Switcher), (QStringList{"Old routes", "Show A"}));
    const auto kept = PresetStore::load(PresetKind::Switcher, "Show A");
    ASSERT_TRUE(kept.preset);
    EXPECT_TRUE(std::holds_alternative<backup::MatrixSnapshot>(kept.preset->snapshot));

    QStringList asked;
    PresetsDialog::set_replace_answerer([&](const QString& question) {
        asked << question;
        return false;
    });
    QTest::mouseClick(dialog->findChild<QPushButton*>("preset_save_button"), Qt::LeftButton);
    EXPECT_EQ(asked, QStringList{"A multiviewer preset \"Show A\" exists. Replace it?"});
    EXPECT_EQ(dialog->status()->text(), "\"Show A\" was kept as it was: nothing saved");
    PresetsDialog::set_replace_answerer([](const QString&) { return true; });
    QTest::mouseClick(dialog->findChild<QPushButton*>("preset_save_button"), Qt::LeftButton);
    EXPECT_EQ(dialog->status()->text(), "Saved \"Show A\"");
    PresetsDialog::set_replace_answerer(nullptr);
}

// The dialog keeps its size whatever it has to say.
TEST_F(MultiviewOnAir, ThePresetsDialogKeepsItsSizeAfterAnError) {
    unit_on_line();
    ASSERT_NE(choose_device(), nullptr);
    auto* dialog = qobject_cast<PresetsDialog*>(window().open_presets());
    QTest::qWait(20);
    const QSize size = dialog->size();
    dialog->findChild<QLineEdit*>("preset_name")->setText(QString(60, 'a') + "/" + QString(3, 'b'));
    QTest::mouseClick(dialog->findChild<QPushButton*>("preset_save_button"), Qt::LeftButton);
    QTest::qWait(20);
    EXPECT_TRUE(dialog->status()->text().contains("cannot name a preset"));
    EXPECT_EQ(dialog->size(), size);
    EXPECT_EQ(window().open_presets(), dialog) << "one at a time";
}

}  // namespace
}  // namespace kv::ui

namespace kv::ui {
namespace {

// A preset file over 1 MiB is not one: it is refused, read no further, and
// named with the reason (2 MiB of blanks around a preset would parse).
TEST_F(OnAir, APresetFileOverOneMebibyteIsRefused) {
    const std::string preset = backup::matrix_snapshot_json({{1, 2, 3, 4, 5, 6, 7, 8}});
    QFile file(QDir(PresetStore::folder(PresetKind::Switcher)).filePath("Huge.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const std::string blanks(std::size_t{2} << 20, ' ');
    file.write(blanks.data(), qint64(blanks.size()));
    file.write(preset.data(), qint64(preset.size()));
    file.close();
    const presets::LoadedPreset loaded = PresetStore::load(PresetKind::Switcher, "Huge");
    EXPECT_FALSE(loaded.preset);
    EXPECT_NE(loaded.message.find("file too large (over 1 MiB)"), std::string::npos)
        << loaded.message;
}

}  // namespace
}  // namespace kv::ui
