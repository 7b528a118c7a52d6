/*
 * Lays a CMyGroupBox over a button on a painted page and checks that it adds only a frame and a
 * caption. Page background and button must show through it, and mouse lookup must pass through to
 * what lies below. SubPage fixes the geometry, so the pixel coordinates in the tests are the box's
 * position plus the frame rectangle's offsets.
 */
#include <gtest/gtest.h>
#include <QPushButton>
#include <memory>

#include "controls/group_box.h"
#include "controls/page_skin.h"
#include "controls/skin_catalogue.h"
#include "skin_support.h"

namespace {

using kv::ui::CMyGroupBox;
using kv::ui::test::count_near;
using kv::ui::test::PaintedPage;
using kv::ui::test::pixel_at;

const QColor kFrame(168, 168, 168);
const QColor kCaption(128, 128, 128);

// The page comes first because both children take its address, and it deletes them. The box is
// created after the button and so stacks above it. At 490 x 420 the page shows picture 194
// unscaled, which lets tests compare pixels at equal coordinates.
struct SubPage {
    PaintedPage page{
        [](QWidget* p, QPainter& painter) { kv::ui::paint_page_background(p, painter); }};
    QPushButton* button = new QPushButton("RESET", &page);
    CMyGroupBox* box = new CMyGroupBox(&page);

    SubPage() {
        page.resize(490, 420);
        button->setGeometry(100, 100, 120, 32);
        box->setGeometry(5, 5, 480, 410);
    }
};

TEST(GroupBox, FrameRectangleFollowsTheBoxSize) {
    // Both corner points are part of the rectangle. The right and bottom lines sit at size minus
    // 9: 480 - 9 = 471 and 410 - 9 = 401.
    EXPECT_EQ(CMyGroupBox::frame_rect({480, 410}), QRect(QPoint(2, 8), QPoint(471, 401)));
    EXPECT_EQ(CMyGroupBox::frame_rect({100, 50}), QRect(QPoint(2, 8), QPoint(91, 41)));
}

TEST(GroupBox, DrawsAGreyFrameOverThePageBackground) {
    SubPage s;
    const QImage shown = s.page.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage background = kv::ui::skin_pixmap(194).toImage();
    auto page_background = [&](int x, int y) { return QColor(background.pixel(x, y)); };
    // Box at (5, 5): frame lines at box x 2 and 471, y 8 and 401.
    const int ox = 5, oy = 5;
    EXPECT_EQ(pixel_at(shown, ox + 2, oy + 200), kFrame);
    EXPECT_EQ(pixel_at(shown, ox + 471, oy + 200), kFrame);
    EXPECT_EQ(pixel_at(shown, ox + 240, oy + 8), kFrame);
    EXPECT_EQ(pixel_at(shown, ox + 240, oy + 401), kFrame);
    // Hollow: inside and outside the line the page background shows.
    for (const QPoint p :
         {QPoint(ox + 3, oy + 200), QPoint(ox + 1, oy + 200), QPoint(ox + 472, oy + 200),
          QPoint(ox + 240, oy + 7), QPoint(ox + 240, oy + 402), QPoint(ox + 300, oy + 300),
          // The corners are rounded off.
          QPoint(ox + 2, oy + 8), QPoint(ox + 471, oy + 401)}) {
        EXPECT_EQ(pixel_at(shown, p.x(), p.y()), page_background(p.x(), p.y()))
            << p.x() << "," << p.y();
    }
    // The button under the frame is still drawn (its face; its own grab has
    // no page behind its rounded corners).
    const QImage button = s.button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Four pixels are trimmed from each side to leave out the rounded corners. The face is in
    // button coordinates, so it is moved by the button's position to find it in the page image.
    const QRect face = s.button->rect().adjusted(4, 4, -4, -4);
    EXPECT_EQ(shown.copy(face.translated(s.button->pos())), button.copy(face));
}

TEST(GroupBox, ClicksReachTheControlsInsideTheFrame) {
    SubPage s;
    // With the box on top, childAt() would return it for both points if it took part in mouse
    // lookup. (300, 300) is inside the box but over no control, hence null.
    s.box->raise();
    EXPECT_EQ(s.page.childAt(QPoint(150, 115)), s.button);
    EXPECT_EQ(s.page.childAt(QPoint(300, 300)), nullptr);
}

TEST(GroupBox, CaptionIsGreyFromTenPixelsInWithTheFrameBrokenBehindIt) {
    SubPage s;
    s.box->setTitle("Layout");
    const QImage shown = s.box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect caption_band(10, 0, 60, 17);
    // Frame grey 168 and caption grey 128 differ by 40, more than the tolerance of 30, so solid
    // frame pixels are not counted as caption.
    EXPECT_GT(count_near(shown, caption_band, kCaption, 30), 5);
    EXPECT_EQ(count_near(shown, QRect(0, 0, 10, 17), kCaption, 30), 0);
    // The top line runs right of the caption but not through it.
    EXPECT_EQ(pixel_at(shown, 300, 8), kFrame);
    // (12, 8) is on the row of the frame's top line, but within the caption's gap.
    EXPECT_NE(pixel_at(shown, 12, 8), kFrame);
}

}  // namespace
