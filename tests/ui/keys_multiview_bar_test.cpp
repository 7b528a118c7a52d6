/*
 * Drives the command bar on a multiviewer's page against a simulated unit on the serial line. A
 * Unit opens the page and waits for the read-back, which is entry 0 of the log. The table test
 * performs an action once with the page's controls and once as a typed line, on separate units,
 * then compares the frame sent, what the session knows of the unit and how the controls look on
 * the same tab. The last two tests cover refused lines and Ctrl+K while an edit box has the focus.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <sstream>

#include "keys_support.h"
#include "multiview/umd_page.h"
#include "multiview_page_support.h"

namespace kv::ui {
namespace {

using Message = CommandBar::Message;

// A multiviewer on the serial line, its page open, the window in front.
class Unit : public test::MultiviewPageFixture {
public:
    explicit Unit(sim::MultiviewerDevice device = {}) {
        unit = unit_on_line(device);
        EXPECT_NE(choose_device(), nullptr);
        EXPECT_TRUE(log_reaches(1)) << "the read-back";
        test::bring_to_front(window());
    }

    // Null when no frame is open or when the frame shows another page, so a caller can use it to
    // learn whether the label page is up.
    CClass_16view_umd* umd_page() {
        return frame() ? qobject_cast<CClass_16view_umd*>(frame()->sub_page()) : nullptr;
    }
    QLineEdit* box(int window) { return child<QLineEdit>(QString("umd_edit_%1").arg(window)); }
    CommandBar* bar() { return test::bar_of(window()); }

    // What the operator does on the page: "layout 5", "source 2 2", "umd 16 CAM1",
    // "display 1".
    void act(const std::string& step) {
        // Reads a word and a number, then whatever else the action needs. For source and umd the
        // number is the window. For layout it is the button's place and not the number of windows:
        // layout 5 here clicks what the bar calls layout 9.
        std::istringstream words(step);
        std::string what;
        int n = 0;
        words >> what >> n;
        if (what == "layout") {
            click_layout(n);
        } else if (what == "source") {
            int entry = 0;
            words >> entry;
            choose(child<QComboBox>(QString("source_list_%1").arg(n)), entry);
        } else if (what == "umd") {
            std::string text;
            // Reads up to the next space, so a label in a step cannot contain one.
            words >> text;
            QLineEdit* edit = box(n);
            edit->setFocus();
            // Selecting everything makes the typing replace the old label. Return then finishes
            // the edit, as an operator would.
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            test::type_text(edit, QString::fromStdString(text));
            QTest::keyClick(edit, Qt::Key_Return);
        } else if (what == "display") {
            choose(child<QComboBox>("umd_display_list"), n);
        } else {
            // A mistyped step in the table fails the test instead of passing as an action that
            // does nothing.
            ADD_FAILURE() << "no such step: " << step;
        }
    }

    test::ConfigFolder config;
    std::shared_ptr<sim::Device> unit;
};

sim::MultiviewerDevice sixteen_windows_umd_off() {
    sim::MultiviewerDevice d;
    // Off at the start, so that the UmdOn row has something to change. The number of windows is
    // left at the simulator's default.
    d.umd_enable = 0;
    return d;
}

// One action written two ways. The tabs may differ: in LayoutFromAnotherTab one operator types
// layout 4 on umd_tab while the other clicks the second layout button on control_tab.
struct SameAsControls {
    const char* name;
    const char* bar_tab;  // the tab the typing operator is on
    const char* line;
    const char* click_tab;  // the tab the clicking operator is on
    const char* step;
};

class CommandBarOnTheMultiviewer : public testing::TestWithParam<SameAsControls> {};

// Two identical units: one operator uses the page's controls, the other types.
// The unit receives the same frames and what the panel knows of the unit and the
// page follow alike.
TEST_P(CommandBarOnTheMultiviewer, SendsTheControlsFramesAndShowsTheirState) {
    const SameAsControls& c = GetParam();
    struct Seen {
        std::vector<std::string> frames;
        MultiviewUnit unit;
        std::array<std::u16string, 16> texts;
        std::array<std::uint8_t, 16> sources;
        int windows;
        int umd_on;
        std::vector<int> layouts;
        int enabled;
        std::vector<int> lists;
    };
    auto run = [&](bool by_bar) {
        Unit desk(sixteen_windows_umd_off());
        desk.click(by_bar ? c.bar_tab : c.click_tab);
        // Counted once the tab is open, so the frames taken from this index on belong to the
        // action under test.
        const std::size_t from = desk.simulator.log()->size();
        if (by_bar) {
            test::run_line(desk.window(), c.line);
            EXPECT_EQ(desk.bar()->message_kind(), Message::Done)
                << desk.bar()->message()->text().toStdString();
        } else {
            desk.act(c.step);
        }
        EXPECT_TRUE(desk.log_reaches(from + 1));
        Seen seen{};
        seen.frames = desk.requests(from);
        // This refers into the desk, which is destroyed when the call returns, so what is compared
        // afterwards is copied into Seen.
        const MultiviewUnit& known = desk.session().multiviewer;
        seen.unit = known;
        seen.texts = test::window_fields(known, &WindowState::umd_text);
        seen.sources = test::window_fields(known, &WindowState::source);
        seen.windows = known.window_count;
        seen.umd_on = desk.state.multiview_page.m_preview_umd_on;
        // The page as the operator sees it afterwards, on the controls' tab.
        desk.click(c.click_tab);
        // Which block runs depends on the row's click_tab, the same in both runs. Fields that are
        // not filled keep the zero or empty value from seen{} and compare equal.
        if (desk.control_page()) {
            seen.layouts = desk.layout_pictures();
            seen.enabled = desk.enabled_windows();
            for (int k = 1; k <= 16; ++k)
                seen.lists.push_back(
                    desk.child<QComboBox>(QString("source_list_%1").arg(k))->currentIndex());
        }
        if (desk.umd_page()) {
            // On this tab the list gets 17 numbers: the chosen display entry, then the length of
            // the text in each of the 16 boxes. The labels themselves are compared through the
            // session's copy.
            seen.lists.push_back(desk.child<QComboBox>("umd_display_list")->currentIndex());
            for (int k = 1; k <= 16; ++k)
                seen.lists.push_back(desk.box(k)->text().size());
        }
        return seen;
    };
    const Seen clicked = run(false);
    const Seen typed = run(true);
    // Checked first and with ASSERT, because two empty lists would be equal as well. An action has
    // to send exactly one frame.
    ASSERT_EQ(clicked.frames.size(), 1u);
    EXPECT_EQ(typed.frames, clicked.frames);
    EXPECT_EQ(typed.unit, clicked.unit);
    EXPECT_EQ(typed.texts, clicked.texts);
    EXPECT_EQ(typed.sources, clicked.sources);
    EXPECT_EQ(typed.windows, clicked.windows);
    EXPECT_EQ(typed.umd_on, clicked.umd_on);
    EXPECT_EQ(typed.layouts, clicked.layouts);
    EXPECT_EQ(typed.enabled, clicked.enabled);
    EXPECT_EQ(typed.lists, clicked.lists);
}

// The pairs show how the bar's numbers relate to the controls: win 2 sdi 3 is entry 2 in the list
// of window 2, layout 9 is the fifth layout button, and umd on is entry 1 of the display list.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandBarOnTheMultiviewer,
    testing::Values(
        SameAsControls{"Layout", "control_tab", "layout 9", "control_tab", "layout 5"},
        SameAsControls{"LayoutFromAnotherTab", "umd_tab", "layout 4", "control_tab", "layout 2"},
        SameAsControls{"Source", "control_tab", "win 2 sdi 3", "control_tab", "source 2 2"},
        SameAsControls{"Label", "umd_tab", "umd 16 CAM1", "umd_tab", "umd 16 CAM1"},
        SameAsControls{"LabelFromAnotherTab", "control_tab", "umd 3 摄像机1", "umd_tab",
                       "umd 3 摄像机1"},
        SameAsControls{"UmdOn", "umd_tab", "umd on", "umd_tab", "display 1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandBarOnAMultiviewer, RefusesWhatThePageWouldRefuseAndSendsNothing) {
    sim::MultiviewerDevice device;
    // Nine windows put window 12 out of reach, and the lock stops layout 4, which is otherwise a
    // valid layout. The label in the last row of the table has 11 letters, one over the limit of
    // 10.
    device.window_count = 9;
    device.lock = 1;
    Unit desk(device);
    const struct {
        const char* line;
        const char* message;
    } table[] = {
        {"layout 4", "The multiviewer is locked: its layout cannot change."},
        {"win 12 sdi 1", "WIN 12 is off in the current layout of 9 windows."},
        {"3>1,4,8", "That is a matrix command, and a multiviewer's page is open."},
        {"umd 3 ABCDEFGHIJK", "A UMD label takes at most 10 characters."},
    };
    for (const auto& row : table) {
        test::run_line(desk.window(), row.line);
        EXPECT_EQ(desk.bar()->message_kind(), Message::Refused) << row.line;
        EXPECT_EQ(desk.bar()->message()->text().toStdString(), row.message);
    }
    // The log holds the read-back alone, so a second entry within 200 ms would be a frame sent by
    // one of the refused lines.
    EXPECT_FALSE(desk.simulator.log()->wait_for_size(2, std::chrono::milliseconds(200)));
    // Index 4 is the fifth layout button, the one for 9 windows, so the refused layout 4 did not
    // move the highlight.
    EXPECT_EQ(desk.layout_pictures()[4], 180) << "layout 9 still highlighted";
}

TEST(CommandBarOnAMultiviewer, CtrlKIsNotTakenFromAFocusedEditBox) {
    Unit desk;
    desk.click("umd_tab");
    QLineEdit* edit = desk.box(5);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, "CAM");
    EXPECT_EQ(edit->selectedText(), "") << "Ctrl+A selected, the typing replaced it";

    // Sent to the edit box, where a real key press would go while it has the focus. The bar must
    // stay closed and the operator's place in the label must not be lost.
    QTest::keyClick(edit, Qt::Key_K, Qt::ControlModifier);

    EXPECT_FALSE(desk.bar()->isVisible());
    EXPECT_TRUE(edit->hasFocus());
    // Away from the edit box the same keys open the bar.
    desk.child<QWidget>("umd_tab")->setFocus();
    test::press_ctrl_k(desk.window());
    EXPECT_TRUE(desk.bar()->isVisible());
    // CAM was typed without Return and was not sent, so the read-back is still the one entry.
    EXPECT_EQ(desk.simulator.log()->size(), 1u);
}

}  // namespace
}  // namespace kv::ui
