/*
 * Checks where a picture button places its picture and caption, how it paints itself in its rest,
 * pointed-at and pressed states, and that mouse and keyboard both click it. The placement rules
 * are tested as plain calculations first. The painting tests then put a button on a solid red
 * parent, grab the parent's pixels and compare them with the source picture or with an earlier
 * grab, so red marks the places where the parent shows through. Pointer and pressed states are set
 * directly, so those tests need no visible window.
 */
#include <gtest/gtest.h>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>

#include "controls/bitmap_button.h"
#include "controls/skin_catalogue.h"
#include "skin_support.h"

namespace {

using kv::ui::BitmapButton;
using kv::ui::ButtonColor;
using kv::ui::test::count_near;
using kv::ui::test::pixel_at;
using kv::ui::test::point_away;
using kv::ui::test::SolidParent;

const QColor kRed(255, 0, 0);

// The pointer enters and leaves as the platform would report it.
void point_at(QWidget* widget) {
    QEnterEvent enter(QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)),
                      widget->mapToGlobal(QPointF(2, 2)));
    // sendEvent calls the widget before it returns, so the new state can be checked at once, even
    // on a hidden window.
    QCoreApplication::sendEvent(widget, &enter);
}

QImage grab_area(QWidget* parent, const QRect& area) {
    // Grabbing the parent, not the button, includes what shows through it; one shared format lets
    // images be compared whole.
    return parent->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
}

struct OriginRow {
    QSize button;
    QSize picture;
    bool has_caption;
    QPoint expected;
};

class PictureOrigin : public testing::TestWithParam<OriginRow> {};

TEST_P(PictureOrigin, FollowsThePlacementRule) {
    const OriginRow& row = GetParam();
    // Each axis is (button - picture) / 2 in integer division: 60 - 65 gives -2 and 65 - 60 gives
    // 2. With a caption x is 3 whatever the widths, while y keeps the rule: (10 - 25) / 2 is -7.
    EXPECT_EQ(kv::ui::picture_origin(row.button, row.picture, row.has_caption), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, PictureOrigin,
                         testing::Values(
                             // A matrix key: the 65 x 60 picture in a 60 x 65 button.
                             OriginRow{{60, 65}, {65, 60}, false, {-2, 2}},
                             // Layout button: 76 x 57 picture in 80 x 57.
                             OriginRow{{80, 57}, {76, 57}, false, {2, 0}},
                             // Odd overhang truncates toward zero, not down.
                             OriginRow{{60, 60}, {65, 65}, false, {-2, -2}},
                             OriginRow{{61, 64}, {65, 61}, false, {-2, 1}},
                             OriginRow{{190, 39}, {190, 39}, false, {0, 0}},
                             // With a caption (tab buttons have one space) the picture sits at x 3.
                             OriginRow{{80, 75}, {80, 75}, true, {3, 0}},
                             OriginRow{{72, 75}, {70, 75}, true, {3, 0}},
                             OriginRow{{135, 45}, {135, 35}, true, {3, 5}},
                             OriginRow{{10, 10}, {20, 25}, true, {3, -7}}));

TEST(CaptionArea, IsRightOfThePictureOrTheWholeButton) {
    // The caption starts at 3 + 110 = 113 and takes the remaining 87 pixels at full height.
    EXPECT_EQ(kv::ui::caption_area({200, 50}, {110, 45}, true), QRect(113, 0, 87, 50));
    EXPECT_EQ(kv::ui::caption_area({200, 50}, {}, false), QRect(0, 0, 200, 50));
    // A picture that fills the button leaves no room for the caption.
    EXPECT_LE(kv::ui::caption_area({80, 75}, {80, 75}, true).width(), 0);
}

TEST(BitmapButton, AttachCreatesANamedChildWithItsCaption) {
    QWidget dialog;
    BitmapButton* button = kv::ui::attach_bitmap_button(&dialog, "scan", "scan");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->parentWidget(), &dialog);
    EXPECT_EQ(dialog.findChild<BitmapButton*>("scan"), button);
    EXPECT_EQ(button->text(), "scan");
    // 0 stands for no picture.
    EXPECT_EQ(button->picture_id(), 0);
    // Without a parent nothing would own the button, so none is made.
    EXPECT_EQ(kv::ui::attach_bitmap_button(nullptr, "x", "x"), nullptr);
}

TEST(BitmapButton, SetBitmapReplacesThePictureAndAFailedLoadLeavesNone) {
    QWidget dialog;
    BitmapButton* button = kv::ui::attach_bitmap_button(&dialog, "key", "");
    EXPECT_TRUE(kv::ui::set_button_bitmap(button, 213));
    EXPECT_EQ(button->picture_id(), 213);
    EXPECT_EQ(button->picture().size(), QSize(65, 60));

    EXPECT_TRUE(kv::ui::set_button_bitmap(button, 214));
    EXPECT_EQ(button->picture_id(), 214);

    // A failed load also removes picture 214 instead of keeping it, and the id goes back to 0.
    EXPECT_FALSE(kv::ui::set_button_bitmap(button, 9999));
    EXPECT_EQ(button->picture_id(), 0);
    EXPECT_TRUE(button->picture().isNull());
}

TEST(BitmapButton, PureBlackOfThePictureShowsTheParent) {
    SolidParent parent(kRed);
    parent.resize(100, 100);
    BitmapButton* button = kv::ui::attach_bitmap_button(&parent, "key", "");
    // The button has the picture's own size, so button and picture share pixel coordinates.
    button->setGeometry(10, 10, 65, 60);
    kv::ui::set_up_picture_button(button, 213);

    const QImage picture = kv::ui::skin_pixmap(213).toImage();
    // The corner must be black in the picture itself, or the red found below would prove nothing.
    ASSERT_EQ(QColor(picture.pixel(0, 0)), QColor(Qt::black));
    const QImage shown = grab_area(&parent, button->geometry());

    // The key picture's corners are black: the red parent shows there.
    EXPECT_EQ(pixel_at(shown, 0, 0), kRed);
    EXPECT_EQ(pixel_at(shown, 64, 0), kRed);
    EXPECT_EQ(pixel_at(shown, 0, 59), kRed);
    EXPECT_EQ(pixel_at(shown, 64, 59), kRed);
    // Everywhere else the picture is drawn as it is.
    EXPECT_EQ(pixel_at(shown, 32, 30), QColor(picture.pixel(32, 30)));
    EXPECT_EQ(pixel_at(shown, 20, 45), QColor(picture.pixel(20, 45)));
    // No pure black is left anywhere.
    EXPECT_EQ(count_near(shown, shown.rect(), Qt::black, 0), 0);
}

TEST(BitmapButton, KeyPictureInANarrowerButtonIsCroppedEvenly) {
    SolidParent parent(kRed);
    parent.resize(100, 100);
    BitmapButton* button = kv::ui::attach_bitmap_button(&parent, "key", "");
    // Five pixels narrower and five higher than the 65 x 60 picture: two columns are lost on the
    // left and three on the right.
    button->setGeometry(20, 10, 60, 65);
    kv::ui::set_up_picture_button(button, 215);

    const QImage picture = kv::ui::skin_pixmap(215).toImage();
    const QImage shown = grab_area(&parent, button->geometry());
    // The picture starts at (-2, 2): rows 0-1 and 62-64 of the button are the parent.
    EXPECT_EQ(pixel_at(shown, 30, 0), kRed);
    EXPECT_EQ(pixel_at(shown, 30, 1), kRed);
    EXPECT_EQ(pixel_at(shown, 30, 62), kRed);
    for (const QPoint p : {QPoint(3, 10), QPoint(30, 32), QPoint(56, 50), QPoint(10, 3)}) {
        // Undo the (-2, 2) offset: button pixel (3, 10) shows picture pixel (5, 8).
        EXPECT_EQ(pixel_at(shown, p.x(), p.y()), QColor(picture.pixel(p.x() + 2, p.y() - 2)))
            << p.x() << "," << p.y();
    }
}

TEST(BitmapButton, PressedPictureMovesOnePixelRightAndDown) {
    SolidParent parent(kRed);
    parent.resize(100, 100);
    BitmapButton* button = kv::ui::attach_bitmap_button(&parent, "key", "");
    button->setGeometry(0, 0, 65, 60);
    kv::ui::set_up_picture_button(button, 214);
    const QImage rest = grab_area(&parent, button->geometry());

    // setDown gives the pressed look without a click; it is lifted again after the grab.
    button->setDown(true);
    const QImage pressed = grab_area(&parent, button->geometry());
    button->setDown(false);

    EXPECT_NE(rest, pressed);
    // Pressed pixel (1, 1) equals rest pixel (0, 0), so 64 x 59 pixels match and the last column
    // and row fall off the edge.
    EXPECT_EQ(pressed.copy(1, 1, 64, 59), rest.copy(0, 0, 64, 59));
    // The column freed on the left shows the parent.
    EXPECT_EQ(pixel_at(pressed, 0, 30), kRed);
}

TEST(BitmapButton, PointingAtAOnePictureButtonDoesNotChangeItsLook) {
    SolidParent parent(kRed);
    parent.resize(120, 80);
    BitmapButton* button = kv::ui::attach_bitmap_button(&parent, "apply", "");
    button->setGeometry(0, 0, 110, 45);
    kv::ui::set_up_picture_button(button, 243);
    const QImage rest = grab_area(&parent, button->geometry());

    point_at(button);
    // Without this check a pointer event that never registered would pass as an unchanged look.
    ASSERT_TRUE(button->is_pointed_at());
    EXPECT_EQ(grab_area(&parent, button->geometry()), rest);
    point_away(button);
    EXPECT_FALSE(button->is_pointed_at());
}

TEST(BitmapButton, CaptionSitsRightOfThePicture) {
    SolidParent parent(kRed);
    parent.resize(220, 60);
    BitmapButton* button = kv::ui::attach_bitmap_button(&parent, "apply", "Go");
    button->setGeometry(0, 0, 200, 50);
    kv::ui::set_up_picture_button(button, 243);
    const QColor ink(255, 255, 0);
    kv::ui::set_button_color(button, ButtonColor::RestCaption, ink);

    const QImage shown = grab_area(&parent, button->geometry());
    // The picture (110 x 45) at (3, 2); the caption centred in x 113..199.
    EXPECT_GT(count_near(shown, QRect(113, 0, 87, 50), ink, 40), 0);
    // The tolerance of 40 counts smoothed glyph edges as ink; none may reach into x 0 to 112.
    EXPECT_EQ(count_near(shown, QRect(0, 0, 113, 50), ink, 40), 0);
    const QImage picture = kv::ui::skin_pixmap(243).toImage();
    // Picture pixel (55, 22) is its middle, moved by the origin (3, 2), where 2 is (50 - 45) / 2.
    EXPECT_EQ(pixel_at(shown, 3 + 55, 2 + 22), QColor(picture.pixel(55, 22)));
}

TEST(BitmapButton, ButtonWithoutPictureShowsItsCaptionInTheStateColours) {
    SolidParent parent(kRed);
    parent.resize(140, 50);
    BitmapButton* button = kv::ui::attach_bitmap_button(&parent, "reset", "RESET");
    button->setGeometry(0, 0, 120, 40);
    kv::ui::set_button_border(button, true);
    const QColor rest_back(0, 0, 160), rest_ink(0, 255, 0);
    const QColor active_back(160, 0, 160), active_ink(255, 255, 0);
    kv::ui::set_button_color(button, ButtonColor::RestBackground, rest_back);
    kv::ui::set_button_color(button, ButtonColor::RestCaption, rest_ink);
    kv::ui::set_button_color(button, ButtonColor::ActiveBackground, active_back);
    kv::ui::set_button_color(button, ButtonColor::ActiveCaption, active_ink);

    const QImage rest = grab_area(&parent, button->geometry());
    // (5, 20) lies inside the border and left of the centred caption, so it shows plain
    // background.
    EXPECT_EQ(pixel_at(rest, 5, 20), rest_back);
    EXPECT_GT(count_near(rest, rest.rect(), rest_ink, 40), 0);
    EXPECT_EQ(count_near(rest, rest.rect(), active_back, 0), 0);

    point_at(button);
    const QImage active = grab_area(&parent, button->geometry());
    EXPECT_EQ(pixel_at(active, 5, 20), active_back);
    EXPECT_GT(count_near(active, active.rect(), active_ink, 40), 0);
    // Both colours have to switch together; leftover green would mean the caption kept its rest
    // colour.
    EXPECT_EQ(count_near(active, active.rect(), rest_ink, 40), 0);
}

TEST(BitmapButton, BorderIsFlatAtRestRaisedWhenPointedAtSunkenWhenPressed) {
    SolidParent parent(kRed);
    parent.resize(140, 50);
    BitmapButton* button = kv::ui::attach_bitmap_button(&parent, "reset", "RESET");
    button->setGeometry(0, 0, 120, 40);
    // The same background in both states, so a changed corner pixel can come from the border
    // alone.
    const QColor back(0, 0, 160);
    kv::ui::set_button_color(button, ButtonColor::RestBackground, back);
    kv::ui::set_button_color(button, ButtonColor::ActiveBackground, back);

    kv::ui::set_button_border(button, true);
    const QImage rest = grab_area(&parent, button->geometry());
    EXPECT_EQ(pixel_at(rest, 0, 0), back);
    EXPECT_EQ(pixel_at(rest, 119, 39), back);

    point_at(button);
    const QImage raised = grab_area(&parent, button->geometry());
    const QColor raised_top_left = pixel_at(raised, 0, 0);
    const QColor raised_bottom_right = pixel_at(raised, 119, 39);
    EXPECT_NE(raised_top_left, back);
    EXPECT_NE(raised_bottom_right, back);
    // Light falls from the top left; pressing swaps the same two colours, which makes the button
    // look sunken.
    EXPECT_GT(raised_top_left.lightness(), raised_bottom_right.lightness());

    button->setDown(true);
    const QImage sunken = grab_area(&parent, button->geometry());
    button->setDown(false);
    EXPECT_EQ(pixel_at(sunken, 0, 0), raised_bottom_right);
    EXPECT_EQ(pixel_at(sunken, 119, 39), raised_top_left);

    kv::ui::set_button_border(button, false);
    // The button is still pointed at here, so the plain corner shows that switching the border off
    // wins over the raised look.
    const QImage flat = grab_area(&parent, button->geometry());
    EXPECT_EQ(pixel_at(flat, 0, 0), back);
}

TEST(BitmapButton, ClickAndSpaceEachGiveOneClickedSignal) {
    SolidParent parent(kRed);
    parent.resize(100, 100);
    BitmapButton* button = kv::ui::attach_bitmap_button(&parent, "key", "");
    button->setGeometry(10, 10, 60, 65);
    kv::ui::set_up_picture_button(button, 213);
    parent.show();
    // Focus and the key press need a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QSignalSpy clicked(button, &QAbstractButton::clicked);

    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(clicked.count(), 1);

    button->setFocus();
    // Space goes to the focused button; count 2 is the running total, so the key added one signal.
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_TRUE(button->hasFocus());
}

}  // namespace
