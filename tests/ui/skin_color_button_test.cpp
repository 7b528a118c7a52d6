/*
 * Feeds a CColorButton synthetic pointer, mouse and focus events and checks both the state it
 * reports and the pixels it paints. Apart from the test of the defaults, each test builds a
 * TitleBar, which supplies a shown parent and a button of known size. The events build on one
 * another within a test: a release means something only after its press, and each grab shows the
 * state left by the event before it. Points sent to the button are in its own coordinates, not the
 * parent's.
 */
#include <gtest/gtest.h>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>

#include "controls/color_button.h"
#include "skin_support.h"

namespace {

using kv::ui::CColorButton;
using kv::ui::test::bounds_of;
using kv::ui::test::count_near;
using kv::ui::test::grab_rgb;
using kv::ui::test::pixel_at;
using kv::ui::test::point_away;
using kv::ui::test::SolidParent;

const QColor kTitleBar(46, 49, 54);
const QColor kGreenCaption(107, 187, 105);

// sendEvent delivers the event before it returns, so the state can be checked on the next line and
// the real cursor need not move.
void point_at(QWidget* widget, QPoint at) {
    QEnterEvent enter(at, widget->mapToGlobal(QPointF(at)), widget->mapToGlobal(QPointF(at)));
    QCoreApplication::sendEvent(widget, &enter);
}

// The main window's title bar button: 40 x 35, every fill the title bar grey.
struct TitleBar {
    // The parent has to be declared before the button, since members are initialised in this order
    // and the button's constructor takes its address. As a child widget the button is deleted by
    // the parent.
    SolidParent parent{QColor(255, 0, 0)};
    CColorButton* close = new CColorButton("x", &parent);

    TitleBar() {
        parent.resize(120, 60);
        close->setGeometry(40, 10, 40, 35);
        close->set_caption_color(kGreenCaption);
        parent.show();
    }
};

TEST(ColorButton, StartsNormalWithTheTitleBarColours) {
    CColorButton button;
    EXPECT_EQ(button.state(), CColorButton::Normal);
    EXPECT_FALSE(button.focused());
    EXPECT_EQ(button.normal_color(), kTitleBar);
    EXPECT_EQ(button.pressed_color(), kTitleBar);
    EXPECT_EQ(button.pointed_color(), kTitleBar);
    EXPECT_EQ(button.disabled_color(), kTitleBar);
    EXPECT_EQ(button.caption_color(), QColor(128, 128, 128));
}

TEST(ColorButton, PointerOnAndOffThenAClickGivesStatesAndOneClick) {
    TitleBar bar;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar.parent));
    QSignalSpy clicked(bar.close, &QAbstractButton::clicked);

    // (20, 17) is the middle of the 40 x 35 button.
    point_at(bar.close, QPoint(20, 17));
    EXPECT_EQ(bar.close->state(), CColorButton::PointedAt);
    point_away(bar.close);
    EXPECT_EQ(bar.close->state(), CColorButton::Normal);

    point_at(bar.close, QPoint(20, 17));
    QTest::mousePress(bar.close, Qt::LeftButton, {}, QPoint(20, 17));
    EXPECT_EQ(bar.close->state(), CColorButton::Pressed);
    // A press alone emits nothing; the click comes with the release. The pointer is still over the
    // button then, so the state falls back to PointedAt and not to Normal.
    EXPECT_EQ(clicked.count(), 0);
    QTest::mouseRelease(bar.close, Qt::LeftButton, {}, QPoint(20, 17));
    EXPECT_EQ(bar.close->state(), CColorButton::PointedAt);
    EXPECT_EQ(clicked.count(), 1);
}

TEST(ColorButton, LeavingWhilePressedReturnsToNormalAndDoesNotClick) {
    TitleBar bar;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar.parent));
    QSignalSpy clicked(bar.close, &QAbstractButton::clicked);

    // No enter event comes first, so Pressed is reached straight from Normal.
    QTest::mousePress(bar.close, Qt::LeftButton, {}, QPoint(20, 17));
    ASSERT_EQ(bar.close->state(), CColorButton::Pressed);
    // The button's columns end at 39, so x = 90 is outside while the mouse button is still held.
    // The state has to drop during the move, before the release.
    QTest::mouseMove(bar.close, QPoint(90, 17));
    EXPECT_EQ(bar.close->state(), CColorButton::Normal);
    QTest::mouseRelease(bar.close, Qt::LeftButton, {}, QPoint(90, 17));
    EXPECT_EQ(bar.close->state(), CColorButton::Normal);
    EXPECT_EQ(clicked.count(), 0);
}

TEST(ColorButton, FocusIsTrackedButNotDrawn) {
    TitleBar bar;
    // Keyboard focus needs an active window, so activation is requested before setFocus(). The
    // hasFocus() assertion below stops the test if focus was not gained, as focused() would then
    // prove nothing.
    bar.parent.activateWindow();
    const QImage before = grab_rgb(bar.close);
    bar.close->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(bar.close->hasFocus());
    EXPECT_TRUE(bar.close->focused());
    EXPECT_EQ(grab_rgb(bar.close), before);
    bar.close->clearFocus();
    EXPECT_FALSE(bar.close->focused());
}

TEST(ColorButton, CloseButtonShowsAGreenCaptionCentredOnTitleBarGreyInEveryState) {
    TitleBar bar;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar.parent));
    const QImage normal = grab_rgb(bar.close);
    EXPECT_EQ(pixel_at(normal, 3, 3), kTitleBar);
    EXPECT_EQ(pixel_at(normal, 36, 31), kTitleBar);
    // One flat colour out to the edges; only the corner pixels are rounded off.
    for (const QPoint p : {QPoint(20, 0), QPoint(0, 17), QPoint(39, 17), QPoint(20, 34)}) {
        EXPECT_EQ(pixel_at(normal, p.x(), p.y()), kTitleBar) << p.x() << "," << p.y();
    }
    // Tolerance 0 asks for at least one pixel in the pure caption colour. The bounding box then
    // uses 40, to take in the blended edges of the strokes as well.
    EXPECT_GT(count_near(normal, normal.rect(), kGreenCaption, 0), 0);
    const QRect caption = bounds_of(normal, kGreenCaption, 40);
    ASSERT_FALSE(caption.isEmpty());
    EXPECT_NEAR(caption.center().x(), 20, 2);
    EXPECT_NEAR(caption.center().y(), 17, 3);

    point_at(bar.close, QPoint(20, 17));
    // Whole images are compared, so a caption that shifted or changed on hover or press would
    // fail, not just a different fill.
    EXPECT_EQ(grab_rgb(bar.close), normal);
    QTest::mousePress(bar.close, Qt::LeftButton, {}, QPoint(20, 17));
    EXPECT_EQ(grab_rgb(bar.close), normal);
    QTest::mouseRelease(bar.close, Qt::LeftButton, {}, QPoint(20, 17));
}

TEST(ColorButton, EachStatePaintsItsOwnFill) {
    TitleBar bar;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar.parent));
    // The default fills are all the same grey and could not reveal a mix-up, so each state gets
    // its own colour. Pixel (3, 3) lies inside the rounded corner and clear of the centred
    // caption.
    const QColor normal(10, 20, 30), pointed(40, 50, 60), pressed(70, 80, 90),
        disabled(100, 110, 120);
    bar.close->set_normal_color(normal);
    bar.close->set_pointed_color(pointed);
    bar.close->set_pressed_color(pressed);
    bar.close->set_disabled_color(disabled);

    EXPECT_EQ(pixel_at(grab_rgb(bar.close), 3, 3), normal);
    point_at(bar.close, QPoint(20, 17));
    EXPECT_EQ(pixel_at(grab_rgb(bar.close), 3, 3), pointed);
    QTest::mousePress(bar.close, Qt::LeftButton, {}, QPoint(20, 17));
    EXPECT_EQ(pixel_at(grab_rgb(bar.close), 3, 3), pressed);
    QTest::mouseRelease(bar.close, Qt::LeftButton, {}, QPoint(20, 17));

    // The button is disabled while pointed at, and no leave event is sent. Enabling it again still
    // has to give Normal, not PointedAt.
    bar.close->setEnabled(false);
    EXPECT_EQ(bar.close->state(), CColorButton::Disabled);
    EXPECT_EQ(pixel_at(grab_rgb(bar.close), 3, 3), disabled);
    bar.close->setEnabled(true);
    EXPECT_EQ(bar.close->state(), CColorButton::Normal);
    EXPECT_EQ(pixel_at(grab_rgb(bar.close), 3, 3), normal);
}

}  // namespace

namespace {

// The caption's "height 16" is the font's character cell (ascent plus descent),
// as a GDI font height is; the glyphs themselves are smaller by the font's
// internal leading.
TEST(ColorButton, CaptionFontTakesSixteenPixelsAsItsCellNotItsGlyphs) {
    const QFont font = CColorButton::caption_font();
    const QFontMetrics cell(font);
    // The range 15 to 16 leaves one pixel for rounding, as a whole pixel size may not give a cell
    // of exactly 16.
    EXPECT_LE(cell.height(), 16);
    EXPECT_GE(cell.height(), 15);
    EXPECT_LT(font.pixelSize(), 16);

    // Drawn, the "x" is as tall as that font's x-height, a line smaller than
    // the x-height of glyphs 16 px high.
    QFont em16 = font;
    // This copy sets the glyph size itself to 16, giving the taller x-height that the drawn
    // caption has to stay under. The extra pixel allowed below covers a blended edge row.
    em16.setPixelSize(16);
    const int em16_x_height = QFontMetrics(em16).xHeight();
    TitleBar bar;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar.parent));
    const QRect caption = bounds_of(grab_rgb(bar.close), kGreenCaption, 40);
    ASSERT_FALSE(caption.isEmpty());
    EXPECT_LE(caption.height(), cell.xHeight() + 1);
    EXPECT_LT(caption.height(), em16_x_height);
}

}  // namespace
