/*
 * Drives the panel's window against a simulated switcher and multiviewer, and checks presets,
 * labels tied to routes and the undo keys by what reaches the devices. A test usually takes the
 * length of the simulator's log as a mark, acts through clicks or keys, waits for the log to grow,
 * then compares the new entries with exact texts or frames. The log is not cleared between steps,
 * so a position in it means something only against such a mark. The configuration folder is
 * emptied before a test, so presets and ties do not carry over.
 */
#include <gtest/gtest.h>

#include "backup/snapshot.h"
#include "matrix_page_support.h"
#include "multiview/umd_page.h"
#include "multiview_page_support.h"
#include "presets_support.h"

namespace kv::ui {
namespace {

using test::ChangesAnswer;
using test::digit_pictures;
using test::press_undo;

class Presets : public testing::Test, protected test::PresetsFixture {
protected:
    void SetUp() override { test::use_empty_configuration(); }
};

// Saved, the switcher changed behind the panel's back, recalled (the changes
// shown, only the texts they need sent), then undone and redone with the keys.
TEST_F(Presets, SavedRecalledOntoAChangedSwitcherAndUndone) {
    auto unit = switcher_on_network();
    ASSERT_NE(choose_device(), nullptr);
    take(3, {2, 5});
    ASSERT_EQ(row("status"), digit_pictures({1, 3, 3, 4, 3, 6, 7, 8}, true));

    PresetsDialog* dialog = presets_dialog();
    auto* name = dialog->findChild<QLineEdit*>("preset_name");
    ASSERT_NE(name, nullptr);
    name->setText("Show A");
    QTest::mouseClick(dialog->findChild<QPushButton*>("preset_save_button"), Qt::LeftButton);
    auto* list = dialog->findChild<QListWidget*>("preset_list");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "Show A");
    EXPECT_TRUE(
        QFile::exists(QDir(PresetStore::folder(PresetKind::Switcher)).filePath("Show A.json")));

    // Set in the simulator itself, so the panel sends nothing and still shows the old routes. The
    // recall can only list the right changes by reading the switcher first.
    sim::MatrixDevice changed;
    changed.routes = {8, 8, 3, 4, 5, 6, 7, 8};
    unit->set_state(changed);

    // Marked after the change to the simulator, so what follows counts the recall alone.
    const std::size_t before_recall = logged();
    {
        // Must exist before the click, because the changes dialog is answered while the click is
        // being handled. The end of the block takes the answerer away again.
        ChangesAnswer answer(/*send=*/true);
        list->setCurrentRow(0);
        QTest::mouseClick(dialog->findChild<QPushButton*>("preset_recall_button"), Qt::LeftButton);
        EXPECT_EQ(answer.asked, 1);
        // Outputs 3, 4, 6, 7 and 8 already carry the preset's inputs and are not listed.
        EXPECT_EQ(answer.lines, QStringList({QString::fromUtf8("output 1: 8 \u2192 1"),
                                             QString::fromUtf8("output 2: 8 \u2192 3"),
                                             QString::fromUtf8("output 5: 5 \u2192 3")}));
    }
    // One read-back and two routing texts: three outputs change, but 2 and 5 both go to input 3
    // and share a text.
    ASSERT_TRUE(log_reaches(before_recall + 3));
    const auto recall = texts_from(before_recall);
    ASSERT_EQ(recall.size(), 3u);
    EXPECT_EQ(recall[0].substr(0, 2), "\xA5\x6C") << "the routes are read back first";
    EXPECT_EQ(recall[1], "1V1.");
    EXPECT_EQ(recall[2], "3V2,5.");
    EXPECT_EQ(unit->matrix()->routes, (MatrixRow{1, 3, 3, 4, 3, 6, 7, 8}));
    EXPECT_EQ(row("status"), digit_pictures({1, 3, 3, 4, 3, 6, 7, 8}, true));
    EXPECT_EQ(dialog->status()->text(), QString::fromUtf8("Recall \"Show A\": sent"));

    // Closing leads to the dialog's deletion, so dialog, list and name must not be used from here
    // on.
    dialog->close();
    activate_main_window();
    const std::size_t before_undo = logged();
    press_undo(page());
    // Two texts and no read-back. Output 5 returns to input 5, and outputs 1 and 2 both return to
    // input 8, which makes 5V5. and 8V1,2. in order of input.
    ASSERT_TRUE(log_reaches(before_undo + 2));
    EXPECT_EQ(texts_from(before_undo), (std::vector<std::string>{"5V5.", "8V1,2."}));
    EXPECT_EQ(unit->matrix()->routes, changed.routes);
    EXPECT_EQ(row("status"), digit_pictures({8, 8, 3, 4, 5, 6, 7, 8}, true));

    const std::size_t before_redo = logged();
    press_undo(page(), /*redo=*/true);
    ASSERT_TRUE(log_reaches(before_redo + 2));
    EXPECT_EQ(texts_from(before_redo), (std::vector<std::string>{"1V1.", "3V2,5."}));
    EXPECT_EQ(row("status"), digit_pictures({1, 3, 3, 4, 3, 6, 7, 8}, true));
    EXPECT_TRUE(messages.shown.empty());
}

// Cancelling the changes sends nothing and keeps nothing to undo.
TEST_F(Presets, ACancelledRecallSendsNothing) {
    auto unit = switcher_on_network();
    ASSERT_NE(choose_device(), nullptr);
    presets::Preset preset;
    // Input 2 on all eight outputs.
    preset.snapshot = backup::MatrixSnapshot{{2, 2, 2, 2, 2, 2, 2, 2}};
    // The result tests true on failure, hence the check for false.
    ASSERT_FALSE(PresetStore::save("All two", preset));

    PresetsDialog* dialog = presets_dialog();
    dialog->findChild<QLineEdit*>("preset_name")->setText("All two");
    const std::size_t before = logged();
    ChangesAnswer answer(/*send=*/false);
    QTest::mouseClick(dialog->findChild<QPushButton*>("preset_recall_button"), Qt::LeftButton);
    EXPECT_EQ(answer.asked, 1);
    // The switcher starts with input n on output n, so output 2 already has input 2 and seven of
    // the eight outputs differ.
    EXPECT_EQ(answer.lines.size(), 7);
    ASSERT_EQ(logged(), before + 1) << "only the read-back";
    EXPECT_EQ(unit->matrix()->routes, (MatrixRow{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(window().preset_session().history.undo_count(), 0u);
    EXPECT_EQ(dialog->status()->text(), "Recall cancelled: nothing was sent");
}

// A name that cannot be a file is refused in the dialog, nothing written.
TEST_F(Presets, ABadNameIsRefusedInTheDialog) {
    switcher_on_network();
    ASSERT_NE(choose_device(), nullptr);
    PresetsDialog* dialog = presets_dialog();
    // Three kinds of bad name: empty, with a path separator, and starting with a dot.
    for (const char* bad : {"", "a/b", ".hidden"}) {
        dialog->findChild<QLineEdit*>("preset_name")->setText(bad);
        QTest::mouseClick(dialog->findChild<QPushButton*>("preset_save_button"), Qt::LeftButton);
        EXPECT_TRUE(dialog->status()->text().contains("cannot name a preset")) << bad;
    }
    EXPECT_TRUE(QDir(PresetStore::folder(PresetKind::Switcher)).entryList({"*.json"}).isEmpty());
}

// ---- Labels that follow routes ---------------------------------------------------------

// The switcher on the LAN, the multiviewer on the serial line at once.
class LabelsFollow : public Presets {
protected:
    // The base class empties the configuration first. Both links are up before a test body starts:
    // the serial port is open on the simulator's line, and the switcher is the chosen device.
    void SetUp() override {
        Presets::SetUp();
        multiviewer = simulator.add_device(sim::MultiviewerDevice{});
        mv_line = &simulator.add_pty(multiviewer);
        switcher = switcher_on_network();
        ASSERT_TRUE(links.serial.port().open_port(mv_line->slave_path(), 115200));
        ASSERT_NE(choose_device(), nullptr);
        // Names are indexed from 0, so this is input 3. The other inputs keep their defaults, such
        // as IN 2.
        state.m_input_names.names[2] = "CAM 3";
    }

    // The ties dialog as the operator fills it: the serial multiviewer, windows
    // 4 and 9 on outputs 2 and 5.
    void tie_windows() {
        auto* dialog = qobject_cast<LabelTiesDialog*>(window().open_label_ties());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->multiviewer_list()->currentText(), "Multiviewer on the serial line");
        // The index in the list equals the output number here: 2 is output 2, as the ties saved
        // with a preset confirm.
        dialog->window_output(4)->setCurrentIndex(2);
        dialog->window_output(9)->setCurrentIndex(5);
        QTest::mouseClick(dialog->findChild<QPushButton*>("ties_ok_button"), Qt::LeftButton);
    }

    // What the multiviewer received on its line, as hex, from `first` on.
    std::vector<std::string> multiviewer_frames(std::size_t first = 0) {
        // The log holds traffic of both links, so the serial entries are picked out before first
        // is applied. It therefore counts multiviewer frames, not log positions as in texts_from.
        std::vector<std::string> out;
        const auto entries = simulator.log()->entries();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].link == sim::Link::serial)
                out.push_back(kv::test::to_hex(entries[i].bytes));
        }
        // The clamp keeps the start within the list: with one frame and first at 2 the result is
        // empty instead of a range that begins past the end.
        return std::vector<std::string>(out.begin() + std::ptrdiff_t(std::min(first, out.size())),
                                        out.end());
    }
    // Waits up to about two seconds (200 turns of 10 ms) while the event loop runs. The count is
    // the total since the simulator started, so frames sent by earlier steps must be included.
    bool frames_reach(std::size_t count) {
        for (int i = 0; i < 200 && multiviewer_frames().size() < count; ++i)
            QTest::qWait(10);
        return multiviewer_frames().size() >= count;
    }

    std::shared_ptr<sim::Device> multiviewer;
    std::shared_ptr<sim::Device> switcher;
    sim::PtyFrontEnd* mv_line = nullptr;
};

// Written as to_hex gives it, so a whole frame is compared as one string; different spacing or
// letter case would fail the match.
const std::string kWindow4Cam3 =
    "A5 6C 26 00 00 00 00 00 00 00 00 00 00 00 00 00 1E 04 01 00 01 00 01 00 01"
    " 43 00 41 00 4D 00 20 00 33 00 81 02 AE";
const std::string kWindow9Cam3 =
    "A5 6C 26 00 00 00 00 00 00 00 00 00 00 00 00 00 1E 09 01 00 01 00 01 00 01"
    " 43 00 41 00 4D 00 20 00 33 00 86 02 AE";

TEST_F(LabelsFollow, ARouteChangeSendsExactlyTheTiedWindowsLabels) {
    tie_windows();
    // Tied: the windows take the names of what their outputs carry now.
    ASSERT_TRUE(frames_reach(2));
    // Window numbers start at 1 and the array at 0, so window 4 is entry 3. Its output 2 still
    // carries input 2, hence IN 2.
    EXPECT_EQ(multiviewer->multiviewer()->umd_text[3], u"IN 2");
    EXPECT_EQ(multiviewer->multiviewer()->umd_text[8], u"IN 5");

    take(3, {2, 5});
    ASSERT_TRUE(frames_reach(4));
    // Skips the two frames sent when the ties were made; the exact match also fixes the order,
    // window 4 before window 9.
    EXPECT_EQ(multiviewer_frames(2), (std::vector<std::string>{kWindow4Cam3, kWindow9Cam3}));
    EXPECT_EQ(multiviewer->multiviewer()->umd_text[8], u"CAM 3");

    // An output no window shows moves no label.
    take(6, {1});
    // Nothing can be polled for when no frame is expected, so a fixed wait gives a stray one time
    // to arrive.
    QTest::qWait(100);
    EXPECT_EQ(multiviewer_frames().size(), 4u);
    EXPECT_EQ(switcher->matrix()->routes[0], 6);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(LabelsFollow, AClosedLineSendsNoLabelAndSaysSoOnce) {
    tie_windows();
    ASSERT_TRUE(frames_reach(2));
    // Closed only after the first two labels arrived, so the total must stay at two.
    links.serial.port().close_port(100);
    take(3, {2});
    take(4, {5});
    EXPECT_EQ(switcher->matrix()->routes, (MatrixRow{1, 3, 3, 4, 4, 6, 7, 8}))
        << "the routes still go over the LAN";
    QTest::qWait(100);
    EXPECT_EQ(multiviewer_frames().size(), 2u);
    // Both takes touch a tied output, 2 and then 5, yet only the first failure is reported.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, presets::kLabelsLinkClosed);
}

TEST_F(LabelsFollow, TiesAndNamesAreSavedWithAPreset) {
    tie_windows();
    ASSERT_TRUE(frames_reach(2));
    save_preset("With labels");
    const auto loaded = PresetStore::load(PresetKind::Switcher, "With labels");
    ASSERT_TRUE(loaded.preset) << loaded.message;
    ASSERT_TRUE(loaded.preset->names);
    EXPECT_EQ((*loaded.preset->names)[2], "CAM 3");
    // Input 1 was never renamed: the preset stores default names as well as edited ones.
    EXPECT_EQ((*loaded.preset->names)[0], "IN 1");
    ASSERT_TRUE(loaded.preset->ties);
    // Each pair is window, then output.
    EXPECT_EQ(loaded.preset->ties->ties, (std::vector<presets::LabelTie>{{4, 2}, {9, 5}}));
    EXPECT_EQ(loaded.preset->ties->switcher_address, "127.0.0.1");
}

// ---- Undo keys and edit boxes --------------------------------------------------------

class UndoKeys : public testing::Test, protected test::MultiviewPageFixture {
protected:
    void SetUp() override { test::use_empty_configuration(); }
};

// Ctrl+Z in a UMD box undoes the typing and sends nothing, though there is a
// change to undo; outside the box the same key undoes it.
TEST_F(UndoKeys, CtrlZInAUmdBoxUndoesTheTypingAndSendsNothing) {
    auto unit = unit_on_line();
    ASSERT_NE(choose_device(), nullptr);
    click("umd_tab");
    auto* umd = qobject_cast<CClass_16view_umd*>(frame()->sub_page());
    ASSERT_NE(umd, nullptr);
    // A change to undo: window 1's source was 5 before the last change.
    const auto now = backup::multiview_snapshot_of(session().multiviewer);
    // Recorded by hand, without sending: undoing goes from now to before, so it must send source 5
    // for window 1.
    auto before = now;
    before.windows[0].source = 5;
    window().preset_session().history.record({*selected_target(state), before, now, "a take"});

    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    auto* box = child<QLineEdit>("umd_edit_2");
    ASSERT_NE(box, nullptr);
    const QString old_text = box->text();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClicks(box, "XY");
    ASSERT_EQ(box->text(), old_text + "XY");
    // Marked after the typing, so only what the undo key causes is counted.
    const std::size_t before_keys = simulator.log()->entries().size();
    press_undo(box);
    EXPECT_EQ(box->text(), old_text) << "the box undid its own typing";
    QTest::qWait(100);
    EXPECT_EQ(simulator.log()->entries().size(), before_keys);
    // The recorded change is still waiting, which shows that the box took the key and the window
    // did not.
    EXPECT_EQ(window().preset_session().history.undo_count(), 1u);

    // Outside the box the key is the window's: the source goes back to 5.
    frame()->setFocus();
    press_undo(frame());
    ASSERT_TRUE(log_reaches(before_keys + 1));
    EXPECT_EQ(unit->multiviewer()->window_source[0], 5);
    EXPECT_EQ(window().preset_session().history.undo_count(), 0u);
}

// A set on the multiviewer's page is a step: Ctrl+Z sends the window's source
// back, the page shows it again, and Ctrl+Shift+Z sends it once more.
TEST_F(UndoKeys, AWindowSourceSetIsUndoneAndRedone) {
    auto unit = unit_on_line();
    ASSERT_NE(choose_device(), nullptr);
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    const std::size_t before_set = simulator.log()->entries().size();
    // List positions start at 0 and sources at 1, so choosing position 1 gives source 2.
    choose(child<QComboBox>("source_list_1"), 1);
    ASSERT_TRUE(log_reaches(before_set + 1));
    ASSERT_EQ(unit->multiviewer()->window_source[0], 2);

    frame()->setFocus();
    press_undo(frame());
    EXPECT_EQ(unit->multiviewer()->window_source[0], 1);
    EXPECT_EQ(session().multiviewer.windows[0].source, 1);
    // Looked up afresh, since the undo rebuilt the page and a pointer taken earlier could belong
    // to a deleted list.
    auto* list = child<QComboBox>("source_list_1");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentIndex(), 0) << "the rebuilt page shows the source put back";
    EXPECT_EQ(window().preset_session().history.redo_count(), 1u);

    frame()->setFocus();
    press_undo(frame(), /*redo=*/true);
    EXPECT_EQ(unit->multiviewer()->window_source[0], 2);
    // The redo puts the step back on the undo side, so it could be undone again.
    EXPECT_EQ(window().preset_session().history.undo_count(), 1u);
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace kv::ui
