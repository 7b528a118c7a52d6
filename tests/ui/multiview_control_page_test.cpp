/*
 * Checks the multiviewer's layout and source page against a simulated unit, and with it the frame
 * that holds the tabs and the preview. Opening the page, or coming back to its tab, reads the
 * unit; a layout button or source list then sends one frame for each accepted choice, and record,
 * pictures and preview follow. Refused choices, on a locked unit or a closed port, must leave all
 * of these as they were. Most tests start from the same 9-window unit, so their expected values
 * rest on its sources and on layout button 5.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>

#include "controls/dialog_units.h"
#include "multiview/color_page.h"
#include "multiview/umd_page.h"
#include "multiview_page_support.h"
#include "support/sim_faults.h"

namespace kv::ui {
namespace {

using test::kInnerFill;
using test::kNetworkReadBack;
using test::kSerialReadBack;

// The unit in its 9-window layout, sources 3, 3, 16, then 4.. on.
sim::MultiviewerDevice nine_windows() {
    sim::MultiviewerDevice unit;
    unit.window_count = 9;
    // Windows 1 and 2 share source 3, which shows that a repeated source is allowed, and window 16
    // has source 0, which matches no list entry. The tests below depend on these places.
    unit.window_source = {3, 3, 16, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0};
    return unit;
}

// Layout button pictures with button `selected` (1..7) in its selected picture.
std::vector<int> layouts_with(int selected) {
    std::vector<int> ids = {171, 173, 175, 177, 179, 181, 183};
    // A button's selected picture is the one right after its normal picture, so button 5 goes from
    // 179 to 180. `selected` must be 1 to 7, as it is used as an index without a check.
    ids[static_cast<std::size_t>(selected - 1)] += 1;
    return ids;
}

QColor preview_pixel(QWidget* frame, int x, int y) {
    const QImage image = frame->grab().toImage();
    // The whole frame is grabbed here, so the preview's corner is added to turn preview
    // coordinates into frame coordinates.
    return QColor(image.pixel(CClass_16view_dlg::kPreviewArea.x() + x,
                              CClass_16view_dlg::kPreviewArea.y() + y));
}

// The preview shows this colour where no window covers the canvas, which tells an empty area from
// a window's inner fill.
const QColor kCanvasGrey(152, 152, 152);

class MultiviewControlPage : public testing::Test, protected test::MultiviewPageFixture {};

TEST_F(MultiviewControlPage, OpensOnTheLayoutTabShowingTheUnitAndSendsOnlyTheReadBack) {
    unit_on_line(nine_windows());
    ASSERT_NE(choose_device(), nullptr);
    ASSERT_NE(control_page(), nullptr);

    EXPECT_EQ(frame()->current_tab(), CClass_16view_dlg::kControlTab);
    EXPECT_EQ(control_page()->geometry(), QRect(750, 105, 490, 420));
    // Only the current tab has its selected picture: 250 for the control tab, against 249 once
    // another tab is chosen.
    EXPECT_EQ((std::vector<int>{picture("control_tab"), picture("umd_tab"), picture("color_tab"),
                                picture("setting_tab")}),
              (std::vector<int>{250, 204, 189, 247}));
    EXPECT_EQ(layout_pictures(), layouts_with(5));
    EXPECT_EQ(enabled_windows(), 9);
    EXPECT_EQ(child<QComboBox>("source_list_1")->currentText(), "SDI 3");
    EXPECT_EQ(child<QComboBox>("source_list_2")->currentText(), "SDI 3");
    EXPECT_EQ(child<QComboBox>("source_list_3")->currentText(), "SDI 16");
    EXPECT_EQ(child<QComboBox>("source_list_16")->currentIndex(), -1) << "source 0: no entry";
    EXPECT_EQ(child<QComboBox>("mode_type_list")->currentText(), QString::fromUtf8("九画面"));
    EXPECT_EQ(requests(), std::vector<std::string>{kSerialReadBack});
    // Nine windows in the preview: (360, 60) lies inside window 2.
    EXPECT_EQ(preview_pixel(frame(), 360, 60), kInnerFill);
}

TEST_F(MultiviewControlPage, ALayoutButtonSendsTheLayoutThenChangesThePageAndPreview) {
    auto unit = unit_on_line(nine_windows());
    ASSERT_NE(choose_device(), nullptr);

    click_layout(4);

    ASSERT_TRUE(log_reaches(2));
    // The layout frame is 15 hex, or 21, bytes long and carries the window count 8 after 33, not
    // the button number 4. Its sum is A5 + 6C + 15 + 33 + 08 = 161 hex, sent low byte first as 61
    // 01.
    EXPECT_EQ(last_request(), "A5 6C 15 00 00 00 00 00 00 00 00 00 00 00 00 00 33 08 61 01 AE");
    EXPECT_EQ(layout_pictures(), layouts_with(4));
    EXPECT_EQ(enabled_windows(), 8);
    EXPECT_EQ(listed_unit().window_count, 8);
    // The record counts layouts from 0 while the buttons count from 1, so button 4 is layout 3.
    EXPECT_EQ(listed_unit().layout, 3);
    // Eight windows leave the canvas's top band empty.
    EXPECT_EQ(preview_pixel(frame(), 360, 60), kCanvasGrey);
    EXPECT_EQ(unit->multiviewer()->window_count, 8);
}

TEST_F(MultiviewControlPage, OverTheNetworkTheFramesCarryTheRecordsTypeAndNumber) {
    auto unit = unit_on_network(nine_windows());
    ASSERT_NE(choose_device(), nullptr);
    EXPECT_EQ(requests(), std::vector<std::string>{kNetworkReadBack});
    EXPECT_EQ(layout_pictures(), layouts_with(5));

    click_layout(4);
    ASSERT_TRUE(log_reaches(2));
    // The same layout change as on the serial line, but with A1 01 01 in bytes 4 to 6. These raise
    // the sum from 161 to 204 hex, sent as 04 02.
    EXPECT_EQ(last_request(), "A5 6C 15 00 A1 01 01 00 00 00 00 00 00 00 00 00 33 08 04 02 AE");
    EXPECT_EQ(unit->multiviewer()->window_count, 8);
    EXPECT_EQ(simulator.log()->entries()[1].link, sim::Link::network);
}

TEST_F(MultiviewControlPage, ChoosingASourceSendsItForThatWindow) {
    auto unit = unit_on_line(nine_windows());
    ASSERT_NE(choose_device(), nullptr);

    choose(child<QComboBox>("source_list_2"), 2);  // SDI 3 is already shown: pick SDI 3 anew
    choose(child<QComboBox>("source_list_4"), 2);

    // Two requests are the read-back and window 4's choice; picking the entry that window 2
    // already shows adds none.
    ASSERT_TRUE(log_reaches(2));
    // After 34 comes the source and then the window, here source 3 for window 4. List index 2 is
    // SDI 3, since the entries count from 0 and the sources from 1.
    EXPECT_EQ(last_request(), "A5 6C 16 00 00 00 00 00 00 00 00 00 00 00 00 00 34 03 04 62 01 AE");
    EXPECT_EQ(listed_unit().windows[3].source, 3);
    // The current window is kept counting from 1, unlike the index into `windows` used just above.
    EXPECT_EQ(state.multiview_page.m_cur_window_index, 4);
    EXPECT_EQ(unit->multiviewer()->window_source[3], 3);

    // Every entry the arrow keys pass is a choice, and each is sent.
    choose(child<QComboBox>("source_list_2"), 0);
    choose(child<QComboBox>("source_list_2"), 2);
    // Going from SDI 3 to SDI 1 passes SDI 2, which makes two requests, and the way back makes two
    // more. With the two already logged that is six.
    ASSERT_TRUE(log_reaches(6));
    EXPECT_EQ(last_request(), "A5 6C 16 00 00 00 00 00 00 00 00 00 00 00 00 00 34 03 02 60 01 AE");
    EXPECT_EQ(listed_unit().windows[1].source, 3);
}

TEST_F(MultiviewControlPage, TheHighlightedLayoutAndTheCurrentTabSendNothing) {
    unit_on_line(nine_windows());
    ASSERT_NE(choose_device(), nullptr);
    // Kept only to compare addresses later, which shows whether the tab click replaced the page.
    QWidget* page = control_page();

    click_layout(5);
    click("control_tab");

    EXPECT_EQ(control_page(), page) << "the page was not made anew";
    EXPECT_EQ(layout_pictures(), layouts_with(5));
    EXPECT_EQ(requests(), std::vector<std::string>{kSerialReadBack});
}

TEST_F(MultiviewControlPage, WithTheUnitLockedLayoutButtonsChangeNothing) {
    sim::MultiviewerDevice unit = nine_windows();
    unit.lock = 1;
    unit_on_line(unit);
    ASSERT_NE(choose_device(), nullptr);
    // The page's own first selection still shows the unit's layout.
    EXPECT_EQ(layout_pictures(), layouts_with(5));

    // Button 7 and button 1 lie on either side of the current layout, so neither a larger nor a
    // smaller one may get through the lock.
    click_layout(7);
    click_layout(1);

    EXPECT_EQ(layout_pictures(), layouts_with(5));
    EXPECT_EQ(enabled_windows(), 9);
    EXPECT_EQ(listed_unit().window_count, 9) << "a refused click changes nothing";
    EXPECT_EQ(listed_unit().layout, 4);
    EXPECT_EQ(requests(), std::vector<std::string>{kSerialReadBack});
}

TEST_F(MultiviewControlPage, SwitchingTabsAndBackReadsTheUnitAgain) {
    auto unit = unit_on_line(nine_windows());
    ASSERT_NE(choose_device(), nullptr);

    click("umd_tab");
    EXPECT_NE(qobject_cast<CClass_16view_umd*>(frame()->sub_page()), nullptr);
    EXPECT_EQ((std::vector<int>{picture("control_tab"), picture("umd_tab")}),
              (std::vector<int>{249, 205}));
    // Meanwhile the unit changes layout by itself.
    sim::MultiviewerDevice changed = *unit->multiviewer();
    changed.window_count = 16;
    unit->set_state(changed);

    click("control_tab");

    // Two read-backs and nothing else: the UMD tab sent no request, and the return to the control
    // tab read the unit anew. Without that second read the page would still show nine windows.
    EXPECT_EQ(requests(), (std::vector<std::string>{kSerialReadBack, kSerialReadBack}));
    EXPECT_EQ(layout_pictures(), layouts_with(7));
    EXPECT_EQ(enabled_windows(), 16);
    // The page left behind must be gone from the frame, or lookups by name could find its widgets
    // instead of the new ones.
    EXPECT_EQ(frame()->findChildren<CClass_16view_control*>().size(), 1);
}

TEST_F(MultiviewControlPage, WithThePortClosedALayoutPressChangesNothing) {
    unit_on_line(nine_windows());
    ASSERT_NE(choose_device(), nullptr);
    const auto preview_before = state.multiview_page.m_preview_window;
    // The port closes after the page has read the unit, so there is a real state to fall back to
    // when the choices below cannot be sent.
    links.serial.port().close_port(500);

    click_layout(1);
    choose(child<QComboBox>("source_list_1"), 5);

    EXPECT_EQ(layout_pictures(), layouts_with(5));
    EXPECT_EQ(enabled_windows(), 9);
    EXPECT_EQ(listed_unit().window_count, 9);
    EXPECT_EQ(listed_unit().layout, 4);
    EXPECT_EQ(state.multiview_page.m_preview_window[1].width, preview_before[1].width);
    EXPECT_EQ(preview_pixel(frame(), 360, 60), kInnerFill);
    // The list the operator touched shows the unit's source again.
    EXPECT_EQ(child<QComboBox>("source_list_1")->currentText(), "SDI 3");
    EXPECT_EQ(listed_unit().windows[0].source, 3);
    EXPECT_EQ(requests(), std::vector<std::string>{kSerialReadBack});
}

TEST_F(MultiviewControlPage, AReplyArrivingInPiecesIsAppliedOnceComplete) {
    auto unit = unit_on_line(nine_windows());
    // The reply no longer arrives in one read, so the page must collect the parts before it
    // applies them. Taking the first part alone would not give the full 9-window picture.
    unit->set_faults(kv::test::in_pieces(50, 15));
    ASSERT_NE(choose_device(), nullptr);
    EXPECT_EQ(layout_pictures(), layouts_with(5));
    EXPECT_EQ(enabled_windows(), 9);
}

TEST_F(MultiviewControlPage, WithoutAReplyThePageShowsWhatWasHeldBefore) {
    auto unit = unit_on_network(nine_windows());
    unit->set_faults(kv::test::silent());
    // Set before the page opens, and with no reply nothing replaces them: the source must show as
    // SDI 7 and four windows must stay enabled.
    listed_unit().windows[0].source = 7;
    listed_unit().window_count = 4;
    ASSERT_NE(choose_device(), nullptr);
    // The record is cleared when a page opens: layout index 0, one window's button.
    EXPECT_EQ(layout_pictures(), layouts_with(1));
    EXPECT_EQ(enabled_windows(), 4);
    EXPECT_EQ(child<QComboBox>("source_list_1")->currentText(), "SDI 7");
}

TEST_F(MultiviewControlPage, WinListsSitWhereTheTemplatePutsThem) {
    unit_on_line(nine_windows());
    ASSERT_NE(choose_device(), nullptr);
    // The number is padded to four places, so one-digit and two-digit labels end in the same
    // column.
    EXPECT_EQ(child<QLabel>("win_label_1")->text(), "WIN   1");
    EXPECT_EQ(child<QLabel>("win_label_16")->text(), "WIN  16");
    EXPECT_EQ(child<QLabel>("win_label_1")->geometry(), QRect(272, 26, 38, 13));
    EXPECT_EQ(child<QLabel>("win_label_10")->geometry().width(), dialog_x(27));
    EXPECT_EQ(child<QComboBox>("source_list_1")->geometry(), QRect(336, 23, 99, 20));
    EXPECT_EQ(child<QComboBox>("source_list_16")->geometry(), QRect(336, 364, 99, 20));
    EXPECT_EQ(child<QComboBox>("source_list_5")->count(), 16);
    EXPECT_EQ(child<QComboBox>("source_list_5")->itemText(15), "SDI 16");
    EXPECT_EQ(child<BitmapButton>("layout_button_4")->geometry(), QRect(140, 130, 80, 57));
    for (const char* hidden :
         {"mode_type_list", "resolution_type_list", "resolution_enable_list", "window_index_list"})
        EXPECT_FALSE(child<QComboBox>(hidden)->isVisible()) << hidden;
}

// A press on a page belongs to the page; only the main window's own background
// drags the window.
TEST_F(MultiviewControlPage, APressOnThePageDoesNotDragTheWindow) {
    unit_on_line(nine_windows());
    ASSERT_NE(choose_device(), nullptr);
    const QPoint before = window().pos();
    // Sends the press to `target` but the move and release to the main window, which is the one
    // that would be dragged. sendEvent delivers at once, so the window's position can be read
    // straight after the call.
    const auto press_and_move = [&](QWidget* target, QPoint at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        // The aim is a point well away from the press, in screen coordinates, so that a drag would
        // clearly move the window.
        const QPoint far = window().mapToGlobal(QPoint(300, 300)) + QPoint(40, 40);
        QMouseEvent move(QEvent::MouseMove, window().mapFromGlobal(far), far, Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window(), &move);
        QMouseEvent release(QEvent::MouseButtonRelease, window().mapFromGlobal(far), far,
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&window(), &release);
    };

    press_and_move(control_page(), QPoint(250, 410));
    press_and_move(frame(), QPoint(600, 10));
    EXPECT_EQ(window().pos(), before);

    // The press that does drag comes last, because it moves the window away from `before`. It also
    // proves that the two presses above would have been noticed had they started a drag.
    press_and_move(&window(), QPoint(600, 100));
    EXPECT_NE(window().pos(), before) << "the window's own background still drags it";
}

}  // namespace
}  // namespace kv::ui

namespace kv::ui {
namespace {

// The main window scales with the screen's dpi; the multiviewer page and its
// sub-pages keep their design pixels, dialog-unit controls included.
class MultiviewPageAt144Dpi : public testing::Test, protected test::MultiviewPageFixture {};

TEST_F(MultiviewPageAt144Dpi, TheFrameAndItsPagesKeepTheirDesignPixels) {
    unit_on_line(nine_windows());
    ASSERT_NE(choose_device(), nullptr);
    // The test does not set the dpi itself. At any other value the sizes below would prove nothing
    // about scaling, so it stops here.
    ASSERT_EQ(state.m_dpi_x, 144);
    // The frame's position follows the screen's dpi, while the sizes and positions checked inside
    // it do not.
    EXPECT_EQ(frame()->geometry().topLeft(), QPoint(30, 240)) << "the page area is scaled";
    EXPECT_EQ(child<BitmapButton>("control_tab")->geometry(), QRect(748, 25, 80, 75));
    EXPECT_EQ(child<BitmapButton>("setting_tab")->geometry(), QRect(1012, 25, 92, 75));
    // This rectangle, like that of the first source list below, is the same one the tests of the
    // unscaled page expect.
    EXPECT_EQ(control_page()->geometry(), QRect(750, 105, 490, 420));
    EXPECT_EQ(child<BitmapButton>("layout_button_7")->geometry(), QRect(40, 270, 80, 57));
    EXPECT_EQ(child<QComboBox>("source_list_1")->geometry(), QRect(336, 23, 99, 20));
    EXPECT_EQ(child<QLabel>("win_label_1")->font().pixelSize(), kDialogFontPixels);
    EXPECT_EQ(layout_pictures(), layouts_with(5));
    EXPECT_EQ(preview_pixel(frame(), 360, 60), kInnerFill);
}

}  // namespace
}  // namespace kv::ui
