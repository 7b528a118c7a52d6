/*
 * Checks how the matrix page looks at 96 dpi, first by the geometry of its controls and then by
 * the pixels of a rendered image. Both tests list a simulated switcher and choose it, which opens
 * the page they measure. Coordinates are nested: keys are placed relative to the page, while the
 * function buttons are placed relative to the panel, so the panel's offset of (750, 105) is added
 * when a pixel of the panel is looked up.
 */
#include <gtest/gtest.h>

#include <QFrame>
#include <QImage>

#include "controls/skin_catalogue.h"
#include "matrix/function_panel.h"
#include "matrix_page_support.h"

namespace kv::ui {
namespace {

using test::digit_pictures;

class MatrixPageLook : public testing::Test, protected test::MatrixPageFixture {};

TEST_F(MatrixPageLook, KeysAndPanelSitWhereTheDesignPutsThemAt96Dpi) {
    switcher_on_network();
    ASSERT_NE(choose_device(), nullptr);
    ASSERT_EQ(state.m_dpi_x, 96);
    ASSERT_EQ(state.m_dpi_y, 96);
    EXPECT_EQ(page()->geometry(), QRect(20, 160, 1240, 540));
    // Keys are 60 wide at steps of 68, which leaves 8 pixels between them. The eighth starts at 80
    // + 68 * 7 = 556 and ends at 616, clear of the panel at 750.
    for (int k = 1; k <= 8; ++k) {
        const int x = 80 + 68 * (k - 1);
        EXPECT_EQ(button(QString("input_key_%1").arg(k))->geometry(), QRect(x, 105, 60, 65));
        EXPECT_EQ(button(QString("output_key_%1").arg(k))->geometry(), QRect(x, 255, 60, 65));
        EXPECT_EQ(button(QString("status_key_%1").arg(k))->geometry(), QRect(x, 405, 60, 65));
    }
    QFrame* area = page()->findChild<QFrame*>("panel_area");
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->geometry(), QRect(750, 105, 490, 420));
    EXPECT_EQ(page()->panel_area(), QRect(750, 105, 490, 420));
    ASSERT_NE(page()->panel(), nullptr);
    EXPECT_EQ(page()->panel()->geometry(), QRect(750, 105, 490, 420));
    EXPECT_TRUE(page()->panel()->isVisible());
    // Measured from the panel's corner: on the page this button starts at (750 + 200, 105 + 120) =
    // (950, 225).
    EXPECT_EQ(button("one_to_all_button")->geometry(), QRect(200, 120, 190, 39));
    EXPECT_EQ(button("one_to_one_button")->geometry(), QRect(200, 195, 190, 37));
    EXPECT_EQ(button("lock_button")->geometry(), QRect(280, 280, 110, 45));
    EXPECT_EQ(button("apply_button")->geometry(), QRect(100, 280, 110, 45));
    for (BitmapButton* b : page()->findChildren<BitmapButton*>()) {
        EXPECT_TRUE(b->is_transparent()) << b->objectName().toStdString();
        EXPECT_FALSE(b->has_border()) << b->objectName().toStdString();
        EXPECT_TRUE(b->text().isEmpty()) << b->objectName().toStdString();
    }
    // Three rows of eight keys make 24, and the panel's four function buttons bring it to 28;
    // findChildren searches the panel too.
    EXPECT_EQ(page()->findChildren<BitmapButton*>().size(), 28);
}

QColor pixel(const QImage& image, QPoint at) {
    return QColor(image.pixel(at));
}

// Green must lead both other channels by more than 40: (100, 141, 100) passes, (100, 140, 100)
// does not.
bool is_green(const QColor& c) {
    return c.green() > c.red() + 40 && c.green() > c.blue() + 40;
}
// Neighbouring channels may differ by at most 15, so red and blue can be up to 30 apart.
bool is_grey(const QColor& c) {
    return std::abs(c.red() - c.green()) < 16 && std::abs(c.green() - c.blue()) < 16;
}

TEST_F(MatrixPageLook, TheRenderedPageShowsGreenStatusDigitsOnItsBackground) {
    sim::MatrixDevice switcher;
    switcher.routes = {3, 3, 3, 3, 3, 3, 3, 3};
    switcher_on_network(switcher);
    ASSERT_NE(choose_device(), nullptr);
    click_key("input", 5);
    const QImage shot = page()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The points below count one pixel per widget unit; a screen with a higher pixel ratio would
    // give a larger image.
    ASSERT_EQ(shot.size(), QSize(1240, 540));

    // A key's body, left of its digit: the 65 x 60 picture starts at (-2, 2).
    const QPoint body(8, 52);
    for (int k = 1; k <= 8; ++k) {
        const int x = 80 + 68 * (k - 1);
        EXPECT_TRUE(is_green(pixel(shot, QPoint(x, 405) + body))) << "status " << k;
        EXPECT_TRUE(is_grey(pixel(shot, QPoint(x, 255) + body))) << "output " << k;
        EXPECT_EQ(is_green(pixel(shot, QPoint(x, 105) + body)), k == 5) << "input " << k;
    }
    // The picture's black corners let the page show through.
    const QImage background = skin_pixmap_at(229, shot.size()).toImage();
    // Two pixels below the top left corners of the first status key (405 + 2) and the eighth input
    // key (105 + 2).
    for (QPoint corner : {QPoint(80, 407), QPoint(80 + 68 * 7, 107)}) {
        EXPECT_EQ(pixel(shot, corner), pixel(background, corner));
    }
    // Page background where no control is, and the panel's own at its natural size.
    EXPECT_EQ(pixel(shot, QPoint(10, 10)), pixel(background, QPoint(10, 10)));
    EXPECT_EQ(pixel(shot, QPoint(700, 520)), pixel(background, QPoint(700, 520)));
    const QImage panel_background = skin_pixmap(230).toImage();
    EXPECT_EQ(pixel(shot, QPoint(750 + 460, 105 + 400)), pixel(panel_background, QPoint(460, 400)));
    // The page background differs at this same point, so the match above cannot come from a panel
    // that was not drawn.
    EXPECT_NE(pixel(shot, QPoint(750 + 460, 105 + 400)), pixel(background, QPoint(1210, 505)));
    // ONE TO ALL is drawn where it sits.
    const QImage one_to_all = skin_pixmap(239).toImage();
    // Panel offset, button offset and a point near the middle of the 190 x 39 picture, added up.
    EXPECT_EQ(pixel(shot, QPoint(750 + 200 + 95, 105 + 120 + 19)),
              pixel(one_to_all, QPoint(95, 19)));
}

}  // namespace
}  // namespace kv::ui
