/*
 * Paints the multiview preview into an image and checks it pixel by pixel against expected colours
 * and rectangles. Each test builds a PreviewState, which holds a unit and the page state derived
 * from it, adjusts colours if needed, then calls draw() and examines the result. The checks count
 * pixels of one exact colour inside a rectangle and compare the count with the rectangle's area,
 * so a single stray pixel fails them. This depends on unsmoothed drawing, and on the derived boxes
 * being refreshed after each change to the unit and before drawing.
 */
#include <gtest/gtest.h>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSet>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "multiview/preview.h"
#include "multiview/preview_painter.h"
#include "protocol/multiview_record.h"

namespace {

using kv::MultiviewPageState;
using kv::PreviewRect;
using kv::PreviewWindow;
namespace mv = kv::mv;

// kFrame is also the expected fill of the meter boxes, so counting it gives the frame alone only
// while the meter display is off.
const QColor kGrey(152, 152, 152);
const QColor kFrame(89, 187, 255);
const QColor kInside(55, 55, 55);
const QColor kText(60, 180, 255);

// The refresh calls need a screen to notify; here nothing has to react, because each test asks for
// its image itself.
class IgnoredScreen : public kv::PreviewScreen {
public:
    void repaint_preview() override {}
};

// Everything is off by default, so a test names only the displays it turns on.
struct Flags {
    bool meter = false;
    bool umd = false;
    bool resolution = false;
};

// A page state whose preview members were filled the way the layout page fills
// them from the unit's state.
struct PreviewState {
    // The unit is the input and the state is derived from it: a change to the unit reaches the
    // image only after refresh_boxes().
    kv::MultiviewUnit unit;
    MultiviewPageState state;

    // The order matters. The meter refresh is handed no unit and can work only from what the state
    // already holds, so the layout and the three switches go in before refresh_boxes().
    explicit PreviewState(int layout, Flags flags = {}) {
        unit.layout = static_cast<std::uint8_t>(layout);
        IgnoredScreen screen;
        kv::refresh_preview_layout(unit, state, screen);
        state.m_preview_meter_on = flags.meter ? 1 : 0;
        state.m_preview_umd_on = flags.umd ? 1 : 0;
        state.m_preview_resolution_on = flags.resolution ? 1 : 0;
        refresh_boxes();
    }

    // Windows are numbered from 1 while the array starts at 0, so `window` must be at least 1: a 0
    // would wrap to a huge index in the unsigned conversion.
    void set_umd_back(int window, int colour) {
        unit.windows[static_cast<std::size_t>(window - 1)].umd_back_color =
            static_cast<std::uint8_t>(colour);
        refresh_boxes();
    }
    void set_resolution_back(int window, int colour) {
        unit.windows[static_cast<std::size_t>(window - 1)].resolution_back_color =
            static_cast<std::uint8_t>(colour);
        refresh_boxes();
    }

    // Run after every change to the unit, so that a following draw() sees boxes and colours that
    // agree with it.
    void refresh_boxes() {
        IgnoredScreen screen;
        kv::refresh_preview_meter(state, screen);
        kv::refresh_preview_resolution(unit, state, screen);
        kv::refresh_preview_umd(unit, state, screen);
    }

    QImage draw() const { return kv::ui::draw_preview(state); }
};

// The QColor made from a pixel is opaque, so it compares equal to the three-component colours used
// as expectations.
QColor at(const QImage& image, int x, int y) {
    return QColor(image.pixel(x, y));
}

// The area is clipped to the image first, so a box reaching over the edge yields fewer pixels than
// area_of() gives and the comparison fails. QRect's bottom() and right() are the last row and
// column inside, hence the `<=`; an empty area counts 0.
int count_of(const QImage& image, QRect area, QColor colour) {
    int count = 0;
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += at(image, x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

// The count a completely filled rectangle must reach, for example 90 x 24 = 2160.
int area_of(QRect r) {
    return r.width() * r.height();
}

QRect qrect(const PreviewRect& r) {
    return QRect(r.left, r.top, r.width, r.height);
}

// The font the preview draws its numbers in: the default one, unsmoothed.
QFont number_font() {
    // Without smoothing, each pixel of a digit is either the full text colour or the background.
    // Blended edge shades would match neither and break the exact counts.
    QFont font;
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// Where window `w`'s number is expected: its text cell, top-left at the window's
// centre less 5 pixels each way.
QRect number_cell(const PreviewWindow& w) {
    const QFontMetrics metrics(number_font());
    const QString text = QString::number(w.number);
    // For a 720 x 480 window at the origin the cell starts at (355, 235): 360 - 5 and 240 - 5.
    return QRect(w.left + w.width / 2 - 5, w.top + w.height / 2 - 5,
                 metrics.horizontalAdvance(text), metrics.height());
}

TEST(PreviewPainter, TheCanvasIs720By480AndGreyWhereNoWindowIs) {
    // A layout index the table does not know leaves no windows and no boxes,
    // even with every display switched on.
    const QImage image = PreviewState(7, {true, true, true}).draw();
    // Fatal on a mismatch, since the count below measures against the image's own size and would
    // not notice a wrong one.
    ASSERT_EQ(image.size(), QSize(kv::kPreviewWidth, kv::kPreviewHeight));
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_EQ(count_of(image, image.rect(), kGrey), area_of(image.rect()));
}

TEST(PreviewPainter, TheEightWindowLayoutLeavesTheTopAndBottomBandsGrey) {
    const QImage image = PreviewState(3, {true, true, true}).draw();
    const QRect top(0, 0, 720, 120);
    const QRect bottom(0, 360, 720, 120);
    EXPECT_EQ(count_of(image, top, kGrey), area_of(top));
    EXPECT_EQ(count_of(image, bottom, kGrey), area_of(bottom));
    // The windows start right below the band and end right above the other.
    EXPECT_EQ(count_of(image, QRect(0, 120, 720, 1), kFrame), 720);
    // Row 359 is the last above the bottom band, which starts at 360. A full 720 frame pixels
    // means the windows reach from edge to edge with no gap between them.
    EXPECT_EQ(count_of(image, QRect(0, 359, 720, 1), kFrame), 720);
}

TEST(PreviewPainter, EveryWindowHasATwoPixelFrameAroundItsInnerFill) {
    for (int layout = 0; layout < mv::kLayouts; ++layout) {
        const PreviewState preview(layout);
        const QImage image = preview.draw();
        for (const PreviewWindow& w : preview.state.m_preview_window) {
            // Slots the layout does not use have width 0.
            if (w.width == 0) {
                continue;
            }
            SCOPED_TRACE(testing::Message() << "layout " << layout << " window " << w.number);
            const QRect outer(w.left, w.top, w.width, w.height);
            // Two pixels off each side. A 360 x 240 window leaves 356 x 236 inside, so its frame
            // must count 86400 - 84016 = 2384 pixels.
            const QRect inner = outer.adjusted(2, 2, -2, -2);
            // Both rings of the frame, all the way round.
            EXPECT_EQ(count_of(image, outer, kFrame), area_of(outer) - area_of(inner));
            // The inside is the inner fill except where the number's text sits.
            EXPECT_EQ(count_of(image, inner, kInside) + count_of(image, inner, kText),
                      area_of(inner));
            EXPECT_EQ(at(image, inner.left(), inner.top()), kInside);
            EXPECT_EQ(at(image, inner.right(), inner.bottom()), kInside);
        }
    }
}

TEST(PreviewPainter, WithEveryDisplayOffOnlyFramesAndNumbersAppear) {
    PreviewState preview(6);
    for (int window = 1; window <= 16; ++window) {
        // Colours are set although the displays are off, to show that a stored colour alone does
        // not reach the image.
        preview.set_umd_back(window, 2);
        preview.set_resolution_back(window, 4);
    }
    const QImage image = preview.draw();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            colours.insert(image.pixel(x, y));
        }
    }
    // Equality works both ways: each of the three colours must occur, and the absence of grey
    // shows that this layout's windows cover the whole canvas.
    EXPECT_EQ(colours, (QSet<QRgb>{kFrame.rgb(), kInside.rgb(), kText.rgb()}));
    for (std::size_t k = 0; k < 16; ++k) {
        for (const PreviewRect& box :
             {preview.state.m_preview_meter[k], preview.state.m_preview_umd[k],
              preview.state.m_preview_resolution[k]}) {
            const QRect r = qrect(box);
            // The full area must be inner fill, so the number's digits may not reach into a box
            // either.
            EXPECT_EQ(count_of(image, r, kInside), area_of(r)) << "window " << k + 1;
        }
    }
}

// One display under test: how to switch it on, where its box for window index k lies, and the
// colour expected there. The box is read from the state after the refresh, so no coordinates are
// repeated here.
struct BoxCase {
    const char* name;
    std::function<void(Flags&)> switch_on;
    std::function<PreviewRect(const MultiviewPageState&, std::size_t)> box;
    QColor fill;
};

TEST(PreviewPainter, EachDisplayFillsItsOwnBoxesInEveryWindowOnlyWhenSwitchedOn) {
    const std::vector<BoxCase> cases = {
        {"meter", [](Flags& f) { f.meter = true; },
         [](const MultiviewPageState& s, std::size_t k) { return s.m_preview_meter[k]; }, kFrame},
        // VioletRed.
        {"UMD", [](Flags& f) { f.umd = true; },
         [](const MultiviewPageState& s, std::size_t k) { return s.m_preview_umd[k]; },
         QColor(219, 112, 147)},
        // LightGreen.
        {"resolution", [](Flags& f) { f.resolution = true; },
         [](const MultiviewPageState& s, std::size_t k) { return s.m_preview_resolution[k]; },
         QColor(144, 238, 144)},
    };
    for (const BoxCase& c : cases) {
        // The off pass looks at the same boxes and expects plain inner fill, which ties the colour
        // to the switch.
        for (bool on : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (on ? " on" : " off"));
            Flags flags;
            if (on) {
                c.switch_on(flags);
            }
            for (int layout : {0, 5}) {
                PreviewState preview(layout, flags);
                for (int window = 1; window <= 16; ++window) {
                    // The UMD and resolution codes differ, so a box filled from the other one's
                    // setting would show the wrong colour.
                    preview.set_umd_back(window, 9);
                    preview.set_resolution_back(window, 11);
                }
                const QImage image = preview.draw();
                for (std::size_t k = 0; k < 16; ++k) {
                    const QRect r = qrect(c.box(preview.state, k));
                    if (preview.state.m_preview_window[k].width == 0) {
                        continue;
                    }
                    EXPECT_EQ(count_of(image, r, on ? c.fill : kInside), area_of(r))
                        << "layout " << layout << " window " << k + 1;
                }
            }
        }
    }
}

TEST(PreviewPainter, TheSingleWindowsMeterBarIsDrawnOnlyWhenTheMeterIsOn) {
    // Inside the bar (72, 288, 72 x 120) and just outside it.
    const QImage on = PreviewState(0, {.meter = true}).draw();
    const QImage off = PreviewState(0).draw();
    EXPECT_EQ(at(on, 100, 350), kFrame);
    EXPECT_EQ(at(on, 72, 288), kFrame);
    // The bar's last pixel is (72 + 72 - 1, 288 + 120 - 1) = (143, 407); column 144 and row 408
    // are the first ones outside.
    EXPECT_EQ(at(on, 143, 407), kFrame);
    EXPECT_EQ(at(on, 144, 350), kInside);
    EXPECT_EQ(at(on, 100, 408), kInside);
    EXPECT_EQ(at(off, 100, 350), kInside);
}

TEST(PreviewPainter, WindowTwoOfTheFourWindowLayoutShowsItsRedUmdBox) {
    PreviewState preview(1, {.umd = true});
    preview.set_umd_back(2, 2);
    const QImage image = preview.draw();
    const QColor red(255, 0, 0);
    const QRect box(495, 192, 90, 24);
    EXPECT_EQ(count_of(image, box, red), area_of(box));
    // Nothing red around it or anywhere else: the other windows' boxes are black.
    EXPECT_EQ(count_of(image, image.rect(), red), area_of(box));
    // One pixel beyond each side: 495 - 1, 495 + 90, 192 - 1 and 192 + 24.
    EXPECT_EQ(at(image, 494, 200), kInside);
    EXPECT_EQ(at(image, 585, 200), kInside);
    EXPECT_EQ(at(image, 500, 191), kInside);
    EXPECT_EQ(at(image, 500, 216), kInside);
    // A point in window 1's box, which starts 360 pixels to the left of window 2's at the same
    // height.
    EXPECT_EQ(at(image, 135 + 10, 192 + 10), QColor(0, 0, 0));
}

TEST(PreviewPainter, ATransUmdBoxIsWhite) {
    PreviewState preview(0, {.umd = true});
    preview.set_umd_back(1, 14);
    const QImage image = preview.draw();
    const QRect box(270, 384, 180, 48);
    EXPECT_EQ(count_of(image, box, QColor(255, 255, 255)), area_of(box));
}

TEST(PreviewPainter, EachNumberSitsInItsTextCellAtTheWindowsCentre) {
    for (int layout : {0, 2, 6}) {
        const PreviewState preview(layout);
        const QImage image = preview.draw();
        int in_cells = 0;
        for (const PreviewWindow& w : preview.state.m_preview_window) {
            if (w.width == 0) {
                continue;
            }
            SCOPED_TRACE(testing::Message() << "layout " << layout << " window " << w.number);
            const QRect cell = number_cell(w);
            const int digits = count_of(image, cell, kText);
            EXPECT_GT(digits, 0);
            in_cells += digits;

            // The digits match the number drawn on its own with the cell's top-left
            // at the expected point.
            QImage reference(cell.size(), QImage::Format_RGB32);
            // The same background as inside a window, so the copied cell and the reference can be
            // equal in every pixel.
            reference.fill(kInside);
            {
                // The inner block ends the painter before the image it paints on is compared.
                QPainter painter(&reference);
                painter.setFont(number_font());
                painter.setPen(kText);
                painter.drawText(reference.rect(), Qt::AlignLeft | Qt::AlignTop,
                                 QString::number(w.number));
            }
            EXPECT_EQ(image.copy(cell), reference);
        }
        // No text colour anywhere outside the cells.
        EXPECT_EQ(count_of(image, image.rect(), kText), in_cells) << "layout " << layout;
    }
}

}  // namespace
