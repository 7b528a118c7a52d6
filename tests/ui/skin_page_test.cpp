/*
 * Checks how pages are painted and how their controls are coloured. The background tests compare a
 * grabbed page, pixel for pixel, with the catalogue picture rendered at the same size. The colour
 * tests build a ColouredPage, call page_control_colors() on it and show it, then look at palettes
 * and at grabbed pixels. Controls take on their colours only when they are polished, which showing
 * the page does for its visible children.
 */
#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "controls/page_skin.h"
#include "controls/skin_catalogue.h"
#include "skin_support.h"

namespace {

using kv::ui::kControlBackground;
using kv::ui::kControlText;
using kv::ui::test::count_near;
using kv::ui::test::grab_rgb;
using kv::ui::test::PaintedPage;
using kv::ui::test::pixel_at;

// The caller owns the returned page; the tests put it straight into a unique_ptr.
PaintedPage* new_sub_page() {
    return new PaintedPage(
        [](QWidget* page, QPainter& painter) { kv::ui::paint_page_background(page, painter); });
}

TEST(PageBackground, InThePageRectangleIsPicture194AtItsNaturalSize) {
    std::unique_ptr<PaintedPage> page(new_sub_page());
    page->resize(490, 420);
    // QImage comparison also takes the pixel format into account, so the expected image is
    // converted to the RGB32 that grab_rgb() returns.
    const QImage expected =
        kv::ui::skin_pixmap(194).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(grab_rgb(page.get()), expected);
}

TEST(PageBackground, AnyOtherSizeIsStretchedToFit) {
    std::unique_ptr<PaintedPage> page(new_sub_page());
    // Width and height are scaled independently: 640 / 490 is about 1.31 and 300 / 420 about 0.71,
    // so the picture's proportions are not kept.
    page->resize(640, 300);
    const QImage expected = kv::ui::skin_pixmap_at(194, QSize(640, 300))
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(grab_rgb(page.get()), expected);
}

TEST(SkinBackground, DrawsAnyBackgroundIntoItsRectangleAndRefusesUnknownPictures) {
    QImage canvas(300, 200, QImage::Format_RGB32);
    canvas.fill(Qt::red);
    {
        // The inner block ends the painter, so drawing is finished before the canvas is read.
        QPainter painter(&canvas);
        EXPECT_TRUE(kv::ui::paint_skin_background(painter, QRect(50, 40, 200, 100), 236));
        // The refused call covers the whole canvas, so anything it painted would show up in the
        // red pixels checked below.
        EXPECT_FALSE(kv::ui::paint_skin_background(painter, QRect(0, 0, 300, 200), 12345));
    }
    // The rectangle spans columns 50 to 249, which makes 49 and 250 the first ones outside it.
    EXPECT_EQ(pixel_at(canvas, 49, 100), QColor(Qt::red));
    EXPECT_EQ(pixel_at(canvas, 250, 100), QColor(Qt::red));
    // The main window's title bar is at the top of the stretched picture.
    const QImage expected = kv::ui::skin_pixmap_at(236, QSize(200, 100)).toImage();
    EXPECT_EQ(pixel_at(canvas, 50, 40), QColor(expected.pixel(0, 0)));
    // Canvas (150, 90) minus the rectangle's origin (50, 40) is (100, 50) in the stretched
    // picture.
    EXPECT_EQ(pixel_at(canvas, 150, 90), QColor(expected.pixel(100, 50)));
}

// The page is declared first since each control takes it as parent. It deletes them, so the raw
// pointers are valid only as long as the page.
struct ColouredPage {
    std::unique_ptr<PaintedPage> page{new_sub_page()};
    QLineEdit* edit = new QLineEdit("888888", page.get());
    QComboBox* combo = new QComboBox(page.get());
    QLabel* label = new QLabel("Baud Rate", page.get());
    QPushButton* button = new QPushButton("RESET", page.get());

    ColouredPage() {
        page->resize(490, 420);
        edit->setGeometry(20, 20, 180, 30);
        combo->setGeometry(20, 60, 180, 30);
        combo->addItems({"9600", "19200"});
        label->setGeometry(20, 100, 180, 24);
        button->setGeometry(20, 140, 120, 32);
    }
};

TEST(PageControlColors, EditShowsLightBlueTextOnDarkGrey) {
    ColouredPage p;
    kv::ui::page_control_colors(p.page.get());
    p.page->show();
    const QImage shown = grab_rgb(p.edit);
    // Background away from the text and the frame.
    EXPECT_EQ(pixel_at(shown, shown.width() - 12, shown.height() / 2), kControlBackground);
    // The digits' strokes are drawn in the text colour.
    EXPECT_GT(count_near(shown, shown.rect(), kControlText, 12), 10);
    EXPECT_EQ(p.edit->palette().color(QPalette::Text), kControlText);
    EXPECT_EQ(p.edit->palette().color(QPalette::Base), kControlBackground);
}

TEST(PageControlColors, ListsLabelsAndDropDownListsGetTheColoursToo) {
    ColouredPage p;
    kv::ui::page_control_colors(p.page.get());
    p.page->show();
    p.combo->ensurePolished();
    // The list lives in a popup that showing the page does not open, so it is polished by hand
    // before its palette is read.
    p.combo->view()->ensurePolished();
    EXPECT_EQ(p.combo->view()->palette().color(QPalette::Text), kControlText);
    EXPECT_EQ(p.combo->view()->palette().color(QPalette::Base), kControlBackground);
    EXPECT_GT(count_near(grab_rgb(p.combo), p.combo->rect(), kControlText, 12), 5);

    const QImage label = grab_rgb(p.label);
    EXPECT_EQ(pixel_at(label, label.width() - 3, label.height() / 2), kControlBackground);
    EXPECT_GT(count_near(label, label.rect(), kControlText, 12), 5);
}

TEST(PageControlColors, ButtonsKeepTheStandardLook) {
    ColouredPage p;
    // An unskinned window supplies the reference button, with the same text and size. It is
    // declared before its button so that the button is destroyed first; otherwise the window would
    // try to delete a stack object.
    QWidget plain;
    plain.resize(200, 100);
    QPushButton standard("RESET", &plain);
    standard.setGeometry(20, 140, 120, 32);
    plain.show();

    kv::ui::page_control_colors(p.page.get());
    p.page->show();
    EXPECT_EQ(p.button->palette().color(QPalette::ButtonText),
              QApplication::palette(p.button).color(QPalette::ButtonText));
    EXPECT_EQ(p.button->palette().color(QPalette::Button),
              QApplication::palette(p.button).color(QPalette::Button));
    EXPECT_EQ(grab_rgb(p.button), grab_rgb(&standard));
    // Tolerance 0 looks for the exact control background, which would appear if the page's colours
    // had reached the button.
    EXPECT_EQ(count_near(grab_rgb(p.button), p.button->rect(), kControlBackground, 0), 0);
}

TEST(PageControlColors, ControlsAddedLaterAreColouredAndRepeatingChangesNothing) {
    ColouredPage p;
    kv::ui::page_control_colors(p.page.get());
    // The sheet after the first call is the reference; a second call that appended its rules again
    // would make it longer.
    const QString sheet = p.page->styleSheet();
    kv::ui::page_control_colors(p.page.get());
    EXPECT_EQ(p.page->styleSheet(), sheet);

    // Created after both calls and with no further one, so its colours can come only from what the
    // page already carries. The page owns it.
    auto* late = new QLineEdit("192.168.1.20", p.page.get());
    late->setGeometry(20, 200, 180, 30);
    p.page->show();
    late->ensurePolished();
    EXPECT_EQ(late->palette().color(QPalette::Text), kControlText);
}

}  // namespace
