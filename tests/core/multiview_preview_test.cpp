/*
 * Checks how the multiview preview turns a layout index into sixteen window rectangles, and each
 * rectangle into a meter, a UMD and a resolution box with fill colours. The geometry tests call
 * the pure functions and compare them with a hand-written table. The refresh tests go through a
 * unit, a page state and a counting screen: the layout refresh stores the windows in the state,
 * and the box refreshes build on what is stored there. That makes the layout refresh the one to
 * run first. Since the state outlives a refresh, several tests run one refresh over another to see
 * what is cleared and what is kept.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "multiview/preview.h"
#include "protocol/multiview_record.h"

namespace kv {
namespace {

// The preview's structs have no comparison of their own; these flatten them so
// gtest can compare and print them.
using Rect4 = std::array<int, 4>;
using Window5 = std::array<int, 5>;

Rect4 flat(const PreviewRect& r) {
    return {r.left, r.top, r.width, r.height};
}
Window5 flat(const PreviewWindow& w) {
    return {w.left, w.top, w.width, w.height, w.number};
}
// Flattens an array item by item, so a mismatch prints the whole list of numbers. The overloads
// for single items have to be declared above this template: they sit in an unnamed namespace,
// where lookup at instantiation would not find later ones.
template <typename T, std::size_t N>
auto flat(const std::array<T, N>& items) {
    std::vector<decltype(flat(items[0]))> out;
    for (const T& item : items) {
        out.push_back(flat(item));
    }
    return out;
}

class CountingScreen : public PreviewScreen {
public:
    void repaint_preview() override { ++repaints; }
    int repaints = 0;
};

// Carries no window number, because a box's place in its list gives it: the first box is window 1.
struct Box {
    int left, top, width, height;
};

// Window rectangles of every layout, windows 1.. in order.
struct LayoutCase {
    int layout_index;
    std::vector<Box> windows;
};

// Coordinates are canvas pixels with the origin at the top left. Layouts may leave canvas free:
// layout 3 has two rows of four windows from y = 120 to y = 360, so the strips above and below
// stay empty. In layout 2 one 480x320 window and five of 240x160 fill all 720x480 pixels.
const std::vector<LayoutCase> kLayouts = {
    {0, {{0, 0, 720, 480}}},
    {1, {{0, 0, 360, 240}, {360, 0, 360, 240}, {0, 240, 360, 240}, {360, 240, 360, 240}}},
    {2,
     {{0, 0, 480, 320},
      {480, 0, 240, 160},
      {480, 160, 240, 160},
      {0, 320, 240, 160},
      {240, 320, 240, 160},
      {480, 320, 240, 160}}},
    {3,
     {{0, 120, 180, 120},
      {180, 120, 180, 120},
      {360, 120, 180, 120},
      {540, 120, 180, 120},
      {0, 240, 180, 120},
      {180, 240, 180, 120},
      {360, 240, 180, 120},
      {540, 240, 180, 120}}},
    {4,
     {{0, 0, 240, 160},
      {240, 0, 240, 160},
      {480, 0, 240, 160},
      {0, 160, 240, 160},
      {240, 160, 240, 160},
      {480, 160, 240, 160},
      {0, 320, 240, 160},
      {240, 320, 240, 160},
      {480, 320, 240, 160}}},
    {5,
     {{0, 0, 360, 240},
      {360, 0, 360, 240},
      {0, 240, 180, 120},
      {180, 240, 180, 120},
      {360, 240, 180, 120},
      {540, 240, 180, 120},
      {0, 360, 180, 120},
      {180, 360, 180, 120},
      {360, 360, 180, 120},
      {540, 360, 180, 120}}},
    {6,
     {{0, 0, 180, 120},
      {180, 0, 180, 120},
      {360, 0, 180, 120},
      {540, 0, 180, 120},
      {0, 120, 180, 120},
      {180, 120, 180, 120},
      {360, 120, 180, 120},
      {540, 120, 180, 120},
      {0, 240, 180, 120},
      {180, 240, 180, 120},
      {360, 240, 180, 120},
      {540, 240, 180, 120},
      {0, 360, 180, 120},
      {180, 360, 180, 120},
      {360, 360, 180, 120},
      {540, 360, 180, 120}}},
};

// Expands a table row to the full fixed-size array. Value-initialising the result zeroes the
// entries past the row's windows, number included, which is how an unused window must look. A row
// may hold at most as many boxes as the array has entries; layout 6 uses all sixteen.
PreviewWindows expected_windows(const LayoutCase& c) {
    PreviewWindows out{};
    for (std::size_t i = 0; i < c.windows.size(); ++i) {
        const Box& b = c.windows[i];
        out[i] = {b.left, b.top, b.width, b.height, static_cast<std::int32_t>(i + 1)};
    }
    return out;
}

TEST(PreviewGeometry, EveryLayoutPlacesItsNumberedWindowsAndZeroesTheRest) {
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout_index);
        // Compares the number of windows with the layout table first, so a row that is out of step
        // with that table fails here and not as a confusing list of rectangles.
        ASSERT_EQ(c.windows.size(), kLayoutTable[static_cast<std::size_t>(c.layout_index)].windows);
        EXPECT_EQ(flat(preview_windows(c.layout_index)), flat(expected_windows(c)));
    }
}

// Paints each window into a per-pixel counter and requires that no pixel is hit twice. Gaps are
// allowed, so the limit is "at most one" and not "exactly one". Unused entries have zero size and
// paint nothing.
TEST(PreviewGeometry, NoLayoutLetsWindowsOverlapOrLeaveTheCanvas) {
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout_index);
        std::vector<int> cover(static_cast<std::size_t>(kPreviewWidth * kPreviewHeight), 0);
        for (const PreviewWindow& w : preview_windows(c.layout_index)) {
            // These four bounds must be fatal assertions and come before the painting: a window
            // outside the canvas would otherwise index past the counter vector.
            ASSERT_GE(w.left, 0);
            ASSERT_GE(w.top, 0);
            ASSERT_LE(w.left + w.width, kPreviewWidth);
            ASSERT_LE(w.top + w.height, kPreviewHeight);
            for (int y = w.top; y < w.top + w.height; ++y) {
                for (int x = w.left; x < w.left + w.width; ++x) {
                    // Pixels are stored row by row, so the pixel below another is kPreviewWidth
                    // entries further on.
                    ++cover[static_cast<std::size_t>(y * kPreviewWidth + x)];
                }
            }
        }
        for (int v : cover) {
            ASSERT_LE(v, 1);
        }
    }
}

// Covers both sides of the table: a negative index, the first index past the last layout (7), and
// 255, the largest value the unit's one-byte layout field can hold.
TEST(PreviewGeometry, AnIndexOutsideTheLayoutTableGivesNoWindows) {
    for (int index : {-1, 7, 8, 255}) {
        EXPECT_EQ(flat(preview_windows(index)), flat(PreviewWindows{})) << "layout " << index;
    }
}

struct BoxCase {
    PreviewWindow window;
    PreviewRect meter, umd, resolution;
};

// The expected values follow these fractions of width and height. Meter: left 1/10, top 3/5, size
// 1/10 by 1/4. UMD: left 3/8, top 4/5, size 1/4 by 1/10. Resolution: left 4/5, top 1/10, size 1/6
// by 1/10. The window's own left and top are then added. For the 333x77 window at (10, 20) the UMD
// left is 10 + 124.875, giving 134, and its height is 7.7, giving 7.
TEST(PreviewGeometry, BoxesAreFractionsOfTheWindowTruncatedTowardZero) {
    const std::vector<BoxCase> cases = {
        // The whole canvas as one window.
        {{0, 0, 720, 480, 1}, {72, 288, 72, 120}, {270, 384, 180, 48}, {576, 48, 120, 48}},
        // Window 2 of the 4-window layout.
        {{360, 0, 360, 240, 2}, {396, 144, 36, 60}, {495, 192, 90, 24}, {648, 24, 60, 24}},
        // Window 16 of the 16-window layout.
        {{540, 360, 180, 120, 16}, {558, 432, 18, 30}, {607, 456, 45, 12}, {684, 372, 30, 12}},
        // Sizes that do not divide evenly: every quotient truncates.
        {{10, 20, 333, 77, 3}, {43, 66, 33, 19}, {134, 81, 83, 7}, {276, 27, 55, 7}},
        // An unused entry.
        {{0, 0, 0, 0, 0}, {}, {}, {}},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(flat(c.window)));
        EXPECT_EQ(flat(meter_box(c.window)), flat(c.meter));
        EXPECT_EQ(flat(umd_box(c.window)), flat(c.umd));
        EXPECT_EQ(flat(resolution_box(c.window)), flat(c.resolution));
    }
}

// Holds the input (unit), the result (state) and the repaint counter for one test. The setters
// change the unit alone; the state follows when a refresh is run.
class PreviewRefresh : public testing::Test {
protected:
    void set_layout(int index) { unit.layout = static_cast<std::uint8_t>(index); }
    // Takes the window number as the operator counts it, from 1, and turns it into the zero-based
    // array index. Passing 0 would index out of range.
    void umd_back(int window, int colour) {
        unit.windows[static_cast<std::size_t>(window - 1)].umd_back_color =
            static_cast<std::uint8_t>(colour);
    }
    void resolution_back(int window, int colour) {
        unit.windows[static_cast<std::size_t>(window - 1)].resolution_back_color =
            static_cast<std::uint8_t>(colour);
    }
    // The layout refresh goes first because the meter refresh is given no unit: it can know the
    // windows just from the page state, so they must be stored there before.
    void refresh_all() {
        refresh_preview_layout(unit, state, screen);
        refresh_preview_meter(state, screen);
        refresh_preview_resolution(unit, state, screen);
        refresh_preview_umd(unit, state, screen);
    }

    MultiviewUnit unit;
    MultiviewPageState state;
    CountingScreen screen;
};

// Traces one window by hand: window 2 starts at x = 360 and is 360x240, so its UMD box is at 360 +
// 135 = 495 and 192, sized 90x24. Colour index 2 is red.
TEST_F(PreviewRefresh, TheFourWindowLayoutGivesWindowTwoARedUmdBox) {
    set_layout(1);
    umd_back(2, 2);
    refresh_preview_layout(unit, state, screen);
    refresh_preview_umd(unit, state, screen);
    EXPECT_EQ(flat(state.m_preview_umd[1]), (Rect4{495, 192, 90, 24}));
    EXPECT_EQ(state.m_preview_umd_rgb[1], (Rgb{255, 0, 0}));
    // The other windows keep index 0.
    EXPECT_EQ(state.m_preview_umd_rgb[0], (Rgb{0, 0, 0}));
}

// The state is carried from one layout to the next without a reset, so boxes that a refresh failed
// to recompute would still show the earlier layout's geometry.
TEST_F(PreviewRefresh, BoxRefreshesFollowTheCurrentWindowsForAllSixteenEntries) {
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout_index);
        set_layout(c.layout_index);
        refresh_all();
        const PreviewWindows windows = expected_windows(c);
        EXPECT_EQ(flat(state.m_preview_window), flat(windows));
        for (std::size_t k = 0; k < windows.size(); ++k) {
            EXPECT_EQ(flat(state.m_preview_meter[k]), flat(meter_box(windows[k])))
                << "window " << k + 1;
            EXPECT_EQ(flat(state.m_preview_umd[k]), flat(umd_box(windows[k])))
                << "window " << k + 1;
            EXPECT_EQ(flat(state.m_preview_resolution[k]), flat(resolution_box(windows[k])))
                << "window " << k + 1;
        }
    }
}

TEST_F(PreviewRefresh, SwitchingFromSixteenWindowsToOneZeroesWindowsTwoToSixteenAndTheirBoxes) {
    set_layout(6);
    refresh_all();
    // Proves that the last entry was really filled. Without these two assertions the zero checks
    // below would also pass if layout 6 had never been drawn.
    ASSERT_EQ(state.m_preview_window[15].number, 16);
    ASSERT_GT(state.m_preview_umd[15].width, 0);

    set_layout(0);
    refresh_all();
    EXPECT_EQ(flat(state.m_preview_window[0]), (Window5{0, 0, 720, 480, 1}));
    EXPECT_EQ(flat(state.m_preview_meter[0]), (Rect4{72, 288, 72, 120}));
    for (std::size_t k = 1; k < 16; ++k) {
        SCOPED_TRACE(testing::Message() << "window " << k + 1);
        EXPECT_EQ(flat(state.m_preview_window[k]), Window5{});
        EXPECT_EQ(flat(state.m_preview_meter[k]), Rect4{});
        EXPECT_EQ(flat(state.m_preview_umd[k]), Rect4{});
        EXPECT_EQ(flat(state.m_preview_resolution[k]), Rect4{});
    }
}

TEST_F(PreviewRefresh, AnUnknownLayoutIndexClearsEveryWindow) {
    // Starts from a layout that fills all sixteen entries, so that empty windows afterwards can
    // come from nothing but the refresh with index 7.
    set_layout(6);
    refresh_all();
    set_layout(7);
    refresh_all();
    EXPECT_EQ(flat(state.m_preview_window), flat(PreviewWindows{}));
    EXPECT_EQ(flat(state.m_preview_umd), flat(std::array<PreviewRect, 16>{}));
}

TEST_F(PreviewRefresh, EveryColourIndexMapsToItsFillForBothKindsOfBox) {
    const std::array<Rgb, 16> fills = {{{0, 0, 0},
                                        {0, 0, 255},
                                        {255, 0, 0},
                                        {255, 0, 255},
                                        {0, 255, 0},
                                        {0, 255, 255},
                                        {255, 255, 0},
                                        {255, 255, 255},
                                        {186, 183, 186},
                                        {219, 112, 147},
                                        {173, 216, 230},
                                        {144, 238, 144},
                                        {224, 255, 255},
                                        {255, 255, 224},
                                        {255, 255, 255},
                                        {245, 245, 245}}};
    set_layout(6);
    // Gives each window two different indices, counting up for the UMD and down for the
    // resolution: window 1 gets 0 and 15, window 16 gets 15 and 0. One pass thus covers all
    // sixteen indices for both boxes, and mixing up the two colour fields would show.
    for (int w = 1; w <= 16; ++w) {
        umd_back(w, w - 1);
        resolution_back(w, 16 - w);
    }
    refresh_all();
    for (std::size_t k = 0; k < 16; ++k) {
        EXPECT_EQ(state.m_preview_umd_rgb[k], fills[k]) << "UMD index " << k;
        EXPECT_EQ(state.m_preview_resolution_rgb[k], fills[15 - k])
            << "resolution index " << 15 - k;
    }
    // "Trans" has no transparency here: the box is simply white.
    EXPECT_EQ(state.m_preview_umd_rgb[14], (Rgb{255, 255, 255}));
}

TEST_F(PreviewRefresh, AColourIndexOverFifteenKeepsTheBoxsPreviousColour) {
    set_layout(1);
    umd_back(3, 5);
    resolution_back(3, 9);
    refresh_all();
    ASSERT_EQ(state.m_preview_umd_rgb[2], (Rgb{0, 255, 255}));
    ASSERT_EQ(state.m_preview_resolution_rgb[2], (Rgb{219, 112, 147}));

    // 16 is the first index past the colours and 255 the largest a byte holds. Window 4 gets valid
    // new colours in the same pass, which shows that a bad index in window 3 does not end the
    // refresh for the windows after it.
    for (int bad : {16, 200, 255}) {
        SCOPED_TRACE(testing::Message() << "index " << bad);
        umd_back(3, bad);
        resolution_back(3, bad);
        umd_back(4, 6);
        resolution_back(4, 4);
        refresh_all();
        EXPECT_EQ(state.m_preview_umd_rgb[2], (Rgb{0, 255, 255}));
        EXPECT_EQ(state.m_preview_resolution_rgb[2], (Rgb{219, 112, 147}));
        // The rest of the refresh still takes effect.
        EXPECT_EQ(flat(state.m_preview_umd[2]), (Rect4{135, 432, 90, 24}));
        EXPECT_EQ(state.m_preview_umd_rgb[3], (Rgb{255, 255, 0}));
        EXPECT_EQ(state.m_preview_resolution_rgb[3], (Rgb{0, 255, 0}));
    }
}

// Holds for a layout outside the table (9) as well: clearing the windows must also reach the
// screen.
TEST_F(PreviewRefresh, EachRefreshAsksForExactlyOneRepaint) {
    using Refresh = std::function<void(const MultiviewUnit&, MultiviewPageState&, PreviewScreen&)>;
    // The meter refresh takes no unit, so a lambda drops that argument to fit the common
    // signature.
    const std::vector<std::pair<const char*, Refresh>> refreshes = {
        {"layout", refresh_preview_layout},
        {"meter", [](const MultiviewUnit&, MultiviewPageState& page,
                     PreviewScreen& screen) { refresh_preview_meter(page, screen); }},
        {"umd", refresh_preview_umd},
        {"resolution", refresh_preview_resolution},
    };
    for (const auto& [name, refresh] : refreshes) {
        for (int layout : {2, 9}) {
            set_layout(layout);
            // A new counter for each call keeps the counts from adding up across the loop.
            CountingScreen counting;
            refresh(unit, state, counting);
            EXPECT_EQ(counting.repaints, 1) << name << " refresh, layout " << layout;
        }
    }
}

}  // namespace
}  // namespace kv
