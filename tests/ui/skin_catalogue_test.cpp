/*
 * Pins the skin picture catalogue from three sides: id and size lists written out here, the SVG
 * artwork behind each id, and the pixmaps rendered from that artwork. EveryPicture runs once for
 * each id skin_ids() returns, so a newly catalogued picture gets the artwork and pixel checks with
 * no edit to that suite, while the first test fixes the id list itself. Membership in kBackgrounds
 * decides which black-pixel rule a picture has to meet. The tests after that cover unknown ids,
 * pixel ratio, stretching, digit keys and sampled colours of the main background.
 */
#include <gtest/gtest.h>
#include <QImage>
#include <QSvgRenderer>
#include <queue>
#include <set>
#include <vector>

#include "controls/skin_catalogue.h"

namespace {

using kv::ui::skin_catalogue;
using kv::ui::skin_ids;
using kv::ui::skin_pixmap;
using kv::ui::skin_size;

// The backgrounds: opaque pictures stretched behind whole windows.
const std::set<int> kBackgrounds{187, 194, 229, 230, 236, 245};

bool is_pure_black(QRgb pixel) {
    // The mask drops the alpha byte, so 0xFF000000 and 0x00000000 both count as black, while
    // 0xFF000001 does not.
    return (pixel & 0x00FFFFFFu) == 0u;
}

// Pure black pixels that cannot be reached from the picture's edge through
// other pure black pixels: black strokes inside the artwork, which a button
// would punch holes through.
int enclosed_black_pixels(const QImage& image) {
    const int w = image.width();
    const int h = image.height();
    std::vector<char> reached(static_cast<std::size_t>(w * h), 0);
    std::queue<QPoint> todo;
    auto visit = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h) {
            return;
        }
        // Row-major index, valid only because the range check above has already returned for
        // outside points. In a picture 76 wide, (3, 2) is entry 2 * 76 + 3 = 155.
        char& seen = reached[static_cast<std::size_t>(y * w + x)];
        if (seen || !is_pure_black(image.pixel(x, y))) {
            return;
        }
        // Marking on push, not on pop, lets a pixel enter the queue at most once, which bounds the
        // loop below at w * h rounds.
        seen = 1;
        todo.push({x, y});
    };
    // The two border loops seed the fill from all four sides. Corners are visited twice; the
    // second visit returns early on the reached flag.
    for (int x = 0; x < w; ++x) {
        visit(x, 0);
        visit(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        visit(0, y);
        visit(w - 1, y);
    }
    while (!todo.empty()) {
        const QPoint p = todo.front();
        todo.pop();
        // Only the four direct neighbours are followed, so black that touches the outer ground
        // just at a diagonal still counts as enclosed.
        visit(p.x() + 1, p.y());
        visit(p.x() - 1, p.y());
        visit(p.x(), p.y() + 1);
        visit(p.x(), p.y() - 1);
    }
    int enclosed = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (is_pure_black(image.pixel(x, y)) && !reached[static_cast<std::size_t>(y * w + x)]) {
                ++enclosed;
            }
        }
    }
    return enclosed;
}

TEST(SkinCatalogue, HoldsEveryPictureAVisibleControlUses) {
    // The vector comparison is order-sensitive: skin_ids() has to return ascending ids without
    // duplicates, and a new picture belongs at its sorted place here, not at the end.
    std::vector<int> expected{171, 172, 173, 174, 175, 176, 177, 178, 179, 180, 181,
                              182, 183, 184, 187, 189, 190, 194, 196, 197, 204, 205};
    for (int id = 213; id <= 228; ++id) {
        expected.push_back(id);
    }
    for (int id : {229, 230, 231, 232, 236, 237, 238, 239, 240, 241,
                   242, 243, 244, 245, 247, 248, 249, 250, 252, 253}) {
        expected.push_back(id);
    }
    EXPECT_EQ(skin_ids(), expected);
}

struct SizeRow {
    int id;
    QSize size;
};

class SkinSizeTable : public testing::TestWithParam<SizeRow> {};

TEST_P(SkinSizeTable, CatalogueSizeIsTheListedOne) {
    EXPECT_EQ(skin_size(GetParam().id), GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(
    Listed, SkinSizeTable,
    testing::Values(SizeRow{171, {76, 57}}, SizeRow{182, {76, 57}}, SizeRow{187, {1280, 585}},
                    SizeRow{189, {70, 75}}, SizeRow{194, {490, 420}}, SizeRow{196, {135, 35}},
                    SizeRow{197, {31, 35}}, SizeRow{204, {80, 75}}, SizeRow{213, {65, 60}},
                    SizeRow{228, {65, 60}}, SizeRow{229, {1280, 566}}, SizeRow{230, {490, 420}},
                    SizeRow{231, {110, 45}}, SizeRow{236, {1280, 720}}, SizeRow{237, {200, 50}},
                    SizeRow{239, {190, 39}}, SizeRow{241, {190, 37}}, SizeRow{243, {110, 45}},
                    SizeRow{245, {490, 413}}, SizeRow{247, {90, 75}}, SizeRow{250, {80, 75}},
                    SizeRow{252, {140, 35}}, SizeRow{253, {200, 50}}),
    [](const testing::TestParamInfo<SizeRow>& info) {
        // gtest needs a unique name for each parameter, so an id may be listed only once. A
        // negative id would also break the name, because a minus sign is not allowed in it.
        return "Picture" + std::to_string(info.param.id);
    });

class EveryPicture : public testing::TestWithParam<int> {};

TEST_P(EveryPicture, ArtworkIsExactlyItsCatalogueSize) {
    const int id = GetParam();
    QSvgRenderer renderer(kv::ui::skin_resource_path(id));
    // An assertion rather than an expectation: without loaded artwork the size checks below would
    // only add noise. They require the view box to start at (0, 0) and match the catalogue size,
    // so one SVG unit is one pixel at natural size.
    ASSERT_TRUE(renderer.isValid()) << "no artwork for picture " << id;
    EXPECT_EQ(renderer.defaultSize(), skin_size(id));
    EXPECT_EQ(renderer.viewBox(), QRect(QPoint(0, 0), skin_size(id)));
}

TEST_P(EveryPicture, RendersOpaqueAtItsCatalogueSize) {
    const int id = GetParam();
    const QPixmap pixmap = skin_pixmap(id);
    ASSERT_FALSE(pixmap.isNull());
    EXPECT_EQ(pixmap.size(), skin_size(id));
    EXPECT_FALSE(pixmap.hasAlphaChannel());
    // Not a blank: the artwork drew something other than the black ground.
    const QImage image = pixmap.toImage();
    // One sample stands for the whole drawing: for a 76 x 57 picture it is (38, 28). Artwork that
    // is pure black at its centre fails here even if it draws elsewhere.
    const QRgb centre = image.pixel(image.width() / 2, image.height() / 2);
    EXPECT_FALSE(is_pure_black(centre)) << "picture " << id;
}

TEST_P(EveryPicture, PureBlackOnlyWhereTheBackgroundIsMeantToShow) {
    const int id = GetParam();
    const QImage image = skin_pixmap(id).toImage();
    ASSERT_FALSE(image.isNull());
    if (kBackgrounds.count(id) != 0) {
        // Backgrounds are painted edge to edge.
        int black = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                black += is_pure_black(image.pixel(x, y)) ? 1 : 0;
            }
        }
        EXPECT_EQ(black, 0) << "picture " << id;
    } else {
        // Button pictures: black ground around the button shape only.
        EXPECT_TRUE(is_pure_black(image.pixel(0, 0))) << "picture " << id;
        // The corner check alone would miss black strokes within the button. The flood fill tells
        // them apart from the ground, which is connected to the border.
        EXPECT_EQ(enclosed_black_pixels(image), 0) << "picture " << id;
    }
}

// skin_ids() is evaluated while gtest registers its tests, before any test body runs. A duplicate
// id would yield a duplicate test name.
INSTANTIATE_TEST_SUITE_P(Catalogue, EveryPicture, testing::ValuesIn(skin_ids()),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Picture" + std::to_string(info.param);
                         });

TEST(SkinCatalogue, UnknownPictureHasNoSizeAndRendersNull) {
    // Besides 0, a negative and a huge id, these are gaps between listed ids, such as 185 and 251,
    // and 254, one past the last. A lookup that treated the range as contiguous would fail.
    // QSize(0, 0) counts as valid in Qt, so an unknown id has to give a negative size, as a
    // default QSize does.
    for (int id : {0, -1, 185, 188, 195, 212, 251, 254, 100000}) {
        EXPECT_FALSE(skin_size(id).isValid()) << id;
        EXPECT_TRUE(skin_pixmap(id).isNull()) << id;
        EXPECT_EQ(kv::ui::find_skin(id), nullptr) << id;
    }
}

TEST(SkinCatalogue, DevicePixelRatioScalesThePixelsNotTheLogicalSize) {
    const QPixmap pixmap = skin_pixmap(213, 2.0);
    ASSERT_FALSE(pixmap.isNull());
    // Picture 213 is 65 x 60, so a ratio of 2 gives 130 x 120 device pixels. size() counts those,
    // while deviceIndependentSize() divides by the ratio again.
    EXPECT_EQ(pixmap.size(), QSize(130, 120));
    EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), QSize(65, 60));
    EXPECT_TRUE(skin_pixmap(213, 0.0).isNull());
}

TEST(SkinCatalogue, StretchedRenderingHasTheRequestedSize) {
    const QPixmap pixmap = kv::ui::skin_pixmap_at(236, QSize(1920, 1080));
    ASSERT_FALSE(pixmap.isNull());
    EXPECT_EQ(pixmap.size(), QSize(1920, 1080));
    EXPECT_TRUE(kv::ui::skin_pixmap_at(236, QSize(0, 10)).isNull());
}

TEST(SkinCatalogue, DigitKeyPictures) {
    // These pairs fit 213 + 2 * (digit - 1), plus one when the flag is true: digit 8 gives 213 +
    // 14 = 227, then 228.
    EXPECT_EQ(kv::ui::digit_key_picture(1, false), 213);
    EXPECT_EQ(kv::ui::digit_key_picture(1, true), 214);
    EXPECT_EQ(kv::ui::digit_key_picture(8, false), 227);
    EXPECT_EQ(kv::ui::digit_key_picture(8, true), 228);
}

TEST(SkinCatalogue, MainBackgroundShowsItsBands) {
    const QImage image = skin_pixmap(236).toImage();
    ASSERT_EQ(image.size(), QSize(1280, 720));
    // Field RGB(57, 60, 65) away from every drawing; the title bar darker; the
    // band green.
    EXPECT_EQ(QColor(image.pixel(10, 150)), QColor(57, 60, 65));
    const QColor title = image.pixel(700, 20);
    // The field's lightness is the mean of its largest and smallest channel, (65 + 57) / 2 = 61,
    // so the title bar has to stay below that.
    EXPECT_LT(title.lightness(), QColor(57, 60, 65).lightness());
    const QColor band = image.pixel(700, 50);
    // The field's own channels differ by at most 8, so a lead of more than 60 cannot come from the
    // grey.
    EXPECT_GT(band.green(), band.red() + 60);
    EXPECT_GT(band.green(), band.blue() + 60);
}

}  // namespace
