/*
 * Exercises the colour page of the multiviewer from the operator's side: a channel is picked, then
 * a colour, and the result is followed through the request bytes, the simulated unit, the held
 * unit record and the painted preview. Two groups of lists work independently, one for the UMD
 * boxes and one for the resolution boxes, and each keeps its own channel in the unit record. The
 * unit must be attached before the page is opened, because opening it sends the read-back that
 * fills the record; that read-back is therefore request 0 in these tests.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QImage>

#include "controls/dialog_units.h"
#include "controls/group_box.h"
#include "multiview/color_page.h"
#include "multiview_page_support.h"
#include "protocol/multiview_record.h"
#include "support/sim_faults.h"

namespace kv::ui {
namespace {

using test::kNetworkReadBack;
using test::kSerialReadBack;

// The unit in its 4-window layout with both box displays on, every colour White.
sim::MultiviewerDevice four_windows() {
    sim::MultiviewerDevice unit;
    unit.window_count = 4;
    unit.umd_enable = 1;
    unit.resolution_enable = 1;
    // Colours are held as positions in the colour lists, counted from 0, so 7 is White. The arrays
    // have one place for each of 16 windows, even when the layout shows only four.
    unit.umd_text_color = unit.umd_back_color = unit.resolution_text_color =
        unit.resolution_back_color = sim::MultiviewerDevice::filled(7);
    return unit;
}

// A list that was not found gives an empty result, so the comparison fails with a message instead
// of the test crashing.
QStringList items(QComboBox* list) {
    QStringList all;
    for (int i = 0; list && i < list->count(); ++i)
        all << list->itemText(i);
    return all;
}

// The position of a name equals the channel number kept in the unit record: "All Channel" is 0 and
// CH_4 is 4. With n = 0 only "All Channel" is left.
QStringList all_and_windows(int n) {
    QStringList names{"All Channel"};
    for (int k = 1; k <= n; ++k)
        names << QString("CH_%1").arg(k);
    return names;
}

// Centres of the UMD and resolution boxes of window 1..4 in the 4-window layout.
QPoint umd_box_centre(int window) {
    // Windows lie two to a row, 360 pixels apart across and 240 down. Window 4 gives x = 360 and y
    // = 240, so its UMD box centre is (540, 444).
    const int x = 360 * ((window - 1) % 2), y = 240 * ((window - 1) / 2);
    return {x + 135 + 45, y + 192 + 12};
}
QPoint resolution_box_centre(int window) {
    // The same grid as for the UMD boxes: window 3 starts the second row at (0, 240), which puts
    // its resolution box centre at (318, 276).
    const int x = 360 * ((window - 1) % 2), y = 240 * ((window - 1) / 2);
    return {x + 288 + 30, y + 24 + 12};
}

// Shared by the plain tests and, through ColourChannelLists, by the parameterised ones. The
// helpers look widgets up by name on each call, so they keep working after a tab change has
// replaced the page.
class MultiviewColorPage : public testing::Test, protected test::MultiviewPageFixture {
protected:
    // The operator picks the device, then the COLOR tab.
    CClass_16view_color* open_colour_page() {
        if (!choose_device())
            return nullptr;
        click("color_tab");
        return colour_page();
    }
    CClass_16view_color* colour_page() {
        // The cast gives null when another tab's page is in the frame, so a non-null result also
        // proves that the colour tab is showing.
        return frame() ? qobject_cast<CClass_16view_color*>(frame()->sub_page()) : nullptr;
    }

    QComboBox* list(const char* name) { return child<QComboBox>(name); }

    // One choice of `entry` in an open list, as an operator's click on it makes it:
    // the list sees a single activation, whatever it showed before.
    void pick(QComboBox* list, const QString& entry) {
        ASSERT_NE(list, nullptr);
        // findText matches the whole text by default, so CH_1 is not mistaken for CH_16. It
        // returns -1 for a missing entry, which the next check catches.
        const int index = list->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        list->showPopup();
        QAbstractItemView* view = list->view();
        view->setCurrentIndex(list->model()->index(index, 0));
        // The Return key makes the list report a user's choice. Setting the combo box's index from
        // code would not emit its activated signal.
        QTest::keyClick(view, Qt::Key_Return);
        ASSERT_FALSE(view->isVisible()) << "the choice closes the list";
    }

    QColor preview_pixel(QPoint at) {
        // Only the preview area is grabbed, so `at` counts from the preview's own top left corner
        // and not from the frame's.
        const QImage image = frame()->grab(CClass_16view_dlg::kPreviewArea).toImage();
        return QColor(image.pixel(at));
    }
};

TEST_F(MultiviewColorPage, AWindowsChannelThenAColourSendsItForThatWindowAlone) {
    auto unit = unit_on_line(four_windows());
    ASSERT_NE(open_colour_page(), nullptr);
    EXPECT_EQ(items(list("source_channel_list")), all_and_windows(4));
    EXPECT_EQ(items(list("window_channel_list")), all_and_windows(4));

    pick(list("source_channel_list"), "CH_4");
    EXPECT_EQ(requests(), std::vector<std::string>{kSerialReadBack}) << "a channel sends nothing";
    EXPECT_EQ(listed_unit().umd_color_channel, 4);

    pick(list("umd_text_color_list"), "Red");

    ASSERT_TRUE(log_reaches(2));
    // The third byte, 16 hex, is the frame's length of 22 bytes. After 3B come channel 4 and
    // colour 2, which is Red. The two bytes before AE are the sum of all bytes ahead of them, low
    // byte first: A5 + 6C + 16 + 3B + 04 + 02 = 168 hex, written 68 01.
    EXPECT_EQ(
        requests(),
        (std::vector<std::string>{
            kSerialReadBack, "A5 6C 16 00 00 00 00 00 00 00 00 00 00 00 00 00 3B 04 02 68 01 AE"}));
    std::array<std::uint8_t, 16> expected = sim::MultiviewerDevice::filled(7);
    // Window 4 is at index 3, because channels count from 1 and the array from 0. The other
    // fifteen places must stay White.
    expected[3] = 2;
    EXPECT_EQ(test::window_fields(listed_unit(), &WindowState::umd_text_color), expected);
    EXPECT_EQ(unit->multiviewer()->umd_text_color, expected);
    EXPECT_EQ(test::window_fields(listed_unit(), &WindowState::umd_back_color),
              sim::MultiviewerDevice::filled(7));
    EXPECT_EQ(list("umd_text_color_list")->currentText(), "Red");
}

TEST_F(MultiviewColorPage, AllChannelAndYellowBackgroundRecoloursEveryUmdBox) {
    sim::MultiviewerDevice start = four_windows();
    // A black start makes the later change to yellow visible, and the loop below confirms that the
    // preview really begins black.
    start.umd_back_color = sim::MultiviewerDevice::filled(0);
    auto unit = unit_on_network(start);
    ASSERT_NE(open_colour_page(), nullptr);
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(preview_pixel(umd_box_centre(k)), QColor(Qt::black)) << "window " << k;

    pick(list("source_channel_list"), "All Channel");
    pick(list("umd_back_color_list"), "Yellow");

    ASSERT_TRUE(log_reaches(2));
    // Channel 0 stands for all windows and 6 is Yellow. Over the network bytes 4 to 6 hold A1 01
    // 01 where the serial frame has zeros, and they count in the sum: 20C hex, written 0C 02.
    EXPECT_EQ(requests(),
              (std::vector<std::string>{
                  kNetworkReadBack,
                  "A5 6C 16 00 A1 01 01 00 00 00 00 00 00 00 00 00 3C 00 06 0C 02 AE"}));
    // All 16 places change, including those of windows the 4-window layout does not show.
    EXPECT_EQ(test::window_fields(listed_unit(), &WindowState::umd_back_color),
              sim::MultiviewerDevice::filled(6));
    EXPECT_EQ(unit->multiviewer()->umd_back_color, sim::MultiviewerDevice::filled(6));
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(preview_pixel(umd_box_centre(k)), QColor(255, 255, 0)) << "window " << k;
    EXPECT_EQ(test::window_fields(listed_unit(), &WindowState::umd_text_color),
              sim::MultiviewerDevice::filled(7));
}

TEST_F(MultiviewColorPage, TheResolutionColoursFollowWindowChannelNotSourceChannel) {
    auto unit = unit_on_line(four_windows());
    ASSERT_NE(open_colour_page(), nullptr);

    // The two channels are set differently on purpose: had the resolution colours followed the
    // source channel, their frames would carry 02 where 00 is expected.
    pick(list("source_channel_list"), "CH_2");
    pick(list("window_channel_list"), "All Channel");
    pick(list("resolution_text_color_list"), "Green");
    pick(list("resolution_back_color_list"), "Blue");

    ASSERT_TRUE(log_reaches(3));
    EXPECT_EQ(requests(1),
              (std::vector<std::string>{
                  "A5 6C 16 00 00 00 00 00 00 00 00 00 00 00 00 00 3D 00 04 68 01 AE",
                  "A5 6C 16 00 00 00 00 00 00 00 00 00 00 00 00 00 3E 00 01 66 01 AE"}));
    EXPECT_EQ(test::window_fields(listed_unit(), &WindowState::resolution_text_color),
              sim::MultiviewerDevice::filled(4));
    EXPECT_EQ(test::window_fields(listed_unit(), &WindowState::resolution_back_color),
              sim::MultiviewerDevice::filled(1));
    EXPECT_EQ(unit->multiviewer()->resolution_text_color, sim::MultiviewerDevice::filled(4));
    EXPECT_EQ(unit->multiviewer()->resolution_back_color, sim::MultiviewerDevice::filled(1));
    EXPECT_EQ(test::window_fields(listed_unit(), &WindowState::umd_text_color),
              sim::MultiviewerDevice::filled(7));
    // The centre of a box shows its background colour, so Blue is expected here and not the Green
    // chosen for the text.
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(preview_pixel(resolution_box_centre(k)), QColor(0, 0, 255)) << "window " << k;
}

// A channel shows its window's colours; "All Channel" shows window 1's.
TEST_F(MultiviewColorPage, ChoosingAChannelShowsThatWindowsColours) {
    sim::MultiviewerDevice start = four_windows();
    // The values differ from window to window, so a list showing the wrong window is noticed.
    // Window 1 has text 1 (Blue) on 9 (VioletRed), window 3 has 3 (Magenta) on 7 (White), and
    // window 3's resolution text is 12 (LightCyan).
    start.umd_text_color = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0};
    start.umd_back_color = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0};
    start.resolution_text_color = {0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    unit_on_line(start);
    ASSERT_NE(open_colour_page(), nullptr);
    // A page opens with window 1 under both channels.
    EXPECT_EQ(list("source_channel_list")->currentText(), "CH_1");
    EXPECT_EQ(list("umd_text_color_list")->currentText(), "Blue");
    EXPECT_EQ(list("umd_back_color_list")->currentText(), "VioletRed");

    pick(list("source_channel_list"), "CH_3");
    EXPECT_EQ(list("umd_text_color_list")->currentText(), "Magenta");
    EXPECT_EQ(list("umd_back_color_list")->currentText(), "White");
    // Window 3 holds LightCyan here, so Black shows that the resolution group is still on window 1
    // after the source channel moved.
    EXPECT_EQ(list("resolution_text_color_list")->currentText(), "Black")
        << "the other group stays";

    pick(list("window_channel_list"), "CH_3");
    EXPECT_EQ(list("resolution_text_color_list")->currentText(), "LightCyan");

    pick(list("source_channel_list"), "All Channel");
    EXPECT_EQ(list("umd_text_color_list")->currentText(), "Blue");
    EXPECT_EQ(requests(), std::vector<std::string>{kSerialReadBack});
}

// One case of the channel list test: the window count the page ends up knowing, the entries both
// lists must then have, and the entry both must show.
struct CountRow {
    int window_count;  // 0: the unit never answers, so no layout is known
    QStringList entries;
    QString shown;  // the stored channel 1 as the page opens with it
};

class ColourChannelLists : public MultiviewColorPage,
                           public testing::WithParamInterface<CountRow> {};

TEST_P(ColourChannelLists, FollowTheWindowCount) {
    sim::MultiviewerDevice start = four_windows();
    const int n = GetParam().window_count;
    // For the silent case the simulated unit still gets a normal count of 4; only its missing
    // answer makes the layout unknown.
    start.window_count = static_cast<std::uint8_t>(n == 0 ? 4 : n);
    auto unit = unit_on_network(start);
    if (n == 0)
        unit->set_faults(kv::test::silent());
    // Cleared before the page opens, so a count found afterwards can only have come from the
    // unit's reply. In the silent case it stays 0.
    listed_unit().window_count = 0;
    ASSERT_NE(open_colour_page(), nullptr);
    ASSERT_EQ(listed_unit().window_count, n);

    for (const char* name : {"source_channel_list", "window_channel_list"}) {
        EXPECT_EQ(items(list(name)), GetParam().entries) << name;
        EXPECT_EQ(list(name)->currentText(), GetParam().shown) << name;
    }
    // When CH_1 is not in the lists, the stored channels must fall back to 0 along with the text
    // shown, or record and page would disagree.
    const int stored = GetParam().shown == "All Channel" ? 0 : 1;
    EXPECT_EQ(listed_unit().umd_color_channel, stored);
    EXPECT_EQ(listed_unit().resolution_color_window, stored);
}

INSTANTIATE_TEST_SUITE_P(Counts, ColourChannelLists,
                         testing::Values(CountRow{1, all_and_windows(1), "CH_1"},
                                         CountRow{4, all_and_windows(4), "CH_1"},
                                         CountRow{16, all_and_windows(16), "CH_1"},
                                         CountRow{0, {"All Channel"}, "All Channel"}),
                         [](const auto& info) {
                             // GoogleTest needs these names to be unique and made of letters,
                             // digits and underscores, so the window counts in the table must not
                             // repeat.
                             return "windows_" + std::to_string(info.param.window_count);
                         });

TEST_F(MultiviewColorPage, TheChannelSurvivesThePageUntilTheLayoutDropsIt) {
    unit_on_line(four_windows());
    ASSERT_NE(open_colour_page(), nullptr);
    pick(list("source_channel_list"), "CH_4");
    pick(list("window_channel_list"), "CH_2");

    // Changing tabs makes a new colour page, so the channels can only come back from the unit
    // record.
    click("umd_tab");
    click("color_tab");
    ASSERT_NE(colour_page(), nullptr);
    EXPECT_EQ(list("source_channel_list")->currentText(), "CH_4");
    EXPECT_EQ(list("window_channel_list")->currentText(), "CH_2");

    // One window now: CH_4 and CH_2 name no entry any more.
    click("control_tab");
    click_layout(1);
    // The three requests are the read-back on opening, a second one on entering the control tab,
    // and the layout change. Waiting for the third lets the new window count take hold before the
    // colour page is built from it.
    ASSERT_TRUE(log_reaches(3));
    click("color_tab");
    ASSERT_NE(colour_page(), nullptr);
    EXPECT_EQ(items(list("source_channel_list")), all_and_windows(1));
    EXPECT_EQ(list("source_channel_list")->currentText(), "All Channel");
    EXPECT_EQ(list("window_channel_list")->currentText(), "All Channel");
    EXPECT_EQ(listed_unit().umd_color_channel, 0);
    EXPECT_EQ(listed_unit().resolution_color_window, 0);
}

TEST_F(MultiviewColorPage, WithThePortClosedAColourChoiceChangesNothing) {
    auto unit = unit_on_line(four_windows());
    ASSERT_NE(open_colour_page(), nullptr);
    // With all windows addressed, a colour wrongly applied would reach every window's fields.
    // Choosing the channel changes the record, so it has to come before the copies taken below.
    pick(list("source_channel_list"), "All Channel");
    const MultiviewUnit before = listed_unit();
    const auto umd_rgb = state.multiview_page.m_preview_umd_rgb;
    const auto resolution_rgb = state.multiview_page.m_preview_resolution_rgb;
    const QImage preview_before = frame()->grab(CClass_16view_dlg::kPreviewArea).toImage();
    // Closed only after the page has opened and read the unit, so the colours shown are the unit's
    // and the failure falls on the colour choices alone.
    links.serial.port().close_port(500);

    for (const char* name : {"umd_text_color_list", "umd_back_color_list",
                             "resolution_text_color_list", "resolution_back_color_list"}) {
        pick(list(name), "Yellow");
        EXPECT_EQ(list(name)->currentText(), "White") << name << " shows the stored colour";
    }

    EXPECT_EQ(listed_unit(), before);
    EXPECT_EQ(state.multiview_page.m_preview_umd_rgb, umd_rgb);
    EXPECT_EQ(state.multiview_page.m_preview_resolution_rgb, resolution_rgb);
    EXPECT_EQ(frame()->grab(CClass_16view_dlg::kPreviewArea).toImage(), preview_before);
    EXPECT_EQ(requests(), std::vector<std::string>{kSerialReadBack});
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(unit->multiviewer()->umd_back_color, sim::MultiviewerDevice::filled(7));
}

TEST_F(MultiviewColorPage, ControlsSitWhereTheTemplatePutsThemAndTheCaptionsArePainted) {
    unit_on_line(four_windows());
    CClass_16view_color* page = open_colour_page();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->geometry(), CClass_16view_dlg::kPageRect);
    EXPECT_EQ(child<CMyGroupBox>("color_group")->geometry(), QRect(5, 5, 480, 410));

    // One list with its caption. Both positions are in dialog units and are converted to pixels
    // when compared.
    struct Place {
        const char* list;
        QPoint at;
        const char* label;
        const char* text;
        QPoint label_at;
    };
    const Place places[] = {
        {"source_channel_list", {159, 46}, "source_channel_label", "Source Channel", {87, 49}},
        {"umd_text_color_list", {159, 68}, "umd_text_color_label", "UMD Text Color", {87, 72}},
        {"umd_back_color_list",
         {159, 90},
         "umd_back_color_label",
         "UMD Background Color",
         {64, 94}},
        {"window_channel_list", {161, 157}, "window_channel_label", "Window Channel", {84, 160}},
        {"resolution_text_color_list",
         {161, 181},
         "resolution_text_color_label",
         "Resolution Text Color",
         {68, 183}},
        {"resolution_back_color_list",
         {161, 202},
         "resolution_back_color_label",
         "Resolution Background Color",
         {45, 207}},
    };
    for (const Place& p : places) {
        EXPECT_EQ(list(p.list)->geometry(),
                  QRect(dialog_x(p.at.x()), dialog_y(p.at.y()), dialog_x(67), kClosedListHeight))
            << p.list;
        auto* label = child<QLabel>(p.label);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), p.text);
        EXPECT_EQ(label->pos(), QPoint(dialog_x(p.label_at.x()), dialog_y(p.label_at.y())));
        // A caption must end before its list begins, so a longer text or wider font that ran under
        // the list would fail here.
        EXPECT_LE(label->geometry().right(), list(p.list)->geometry().left()) << p.label;
    }
    // A fixed pixel check beside the converted ones, so an error in the conversion itself is
    // noticed: 159 across becomes 239, 46 down becomes 75, and the width 67 becomes 101.
    EXPECT_EQ(list("source_channel_list")->geometry(), QRect(239, 75, 101, 20));
    // The order matters as much as the names, because an entry's position is the colour number
    // sent to the unit. Red must stay at 2 and Yellow at 6.
    EXPECT_EQ(items(list("umd_text_color_list")),
              (QStringList{"Black", "Blue", "Red", "Magenta", "Green", "Cyan", "Yellow", "White",
                           "Gray", "VioletRed", "LightBlue", "LightGreen", "LightCyan",
                           "LightYellow", "Trans", "HalfTrans"}));
    for (const char* name :
         {"umd_back_color_list", "resolution_text_color_list", "resolution_back_color_list"})
        EXPECT_EQ(items(list(name)), items(list("umd_text_color_list"))) << name;

    // The two separator lines, one pixel of black each, and captions above them.
    const QImage image = page->grab().toImage();
    // Three points along a line show that it spans the page, and the rows just above and below
    // show that it is one pixel thick.
    for (int y : {60, 240}) {
        EXPECT_EQ(QColor(image.pixel(20, y)), QColor(Qt::black)) << y;
        EXPECT_EQ(QColor(image.pixel(250, y)), QColor(Qt::black)) << y;
        EXPECT_EQ(QColor(image.pixel(470, y)), QColor(Qt::black)) << y;
        EXPECT_NE(QColor(image.pixel(250, y + 1)), QColor(Qt::black)) << y;
        EXPECT_NE(QColor(image.pixel(250, y - 1)), QColor(Qt::black)) << y;
    }
    const auto dark_pixels = [&](QRect area) {
        int n = 0;
        // bottom() and right() of a QRect are the last row and column inside it, hence the <= in
        // both loops.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += qGray(image.pixel(x, y)) < 25;  // black on the page's dark grey
        return n;
    };
    // The captions are painted and not labels, so they can only be found by their dark pixels. A
    // low limit of 10 leaves room for differences in font drawing.
    EXPECT_GT(dark_pixels(QRect(30, 40, 60, 14)), 10) << "The UMD";
    EXPECT_GT(dark_pixels(QRect(30, 220, 90, 14)), 10) << "The Resolution";
    EXPECT_EQ(dark_pixels(QRect(30, 24, 60, 14)), 0) << "nothing above the caption";
}

}  // namespace
}  // namespace kv::ui
