/*
 * Pins the texts and frames that route a matrix switcher, the rule for accepting its route reply,
 * and the pixel places of the matrix page. A row of eight input numbers, one per output, runs
 * through the protocol part: it becomes one text per input on the way out and is read back from a
 * fixed offset of the reply. An empty text means nothing to send, and an empty optional means the
 * reply is refused. The layout part is separate and maps two DPI values to control places.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/main_state.h"
#include "matrix/matrix_layout.h"
#include "protocol/matrix_texts.h"
#include "protocol/route_reply.h"
#include "support/hex.h"

namespace kv {
namespace {

using test::from_hex;

struct RouteTextCase {
    std::uint8_t input;
    MatrixRow pending;
    std::string text;
};

class RouteText : public testing::TestWithParam<RouteTextCase> {};

TEST_P(RouteText, ListsThePendingOutputsOfTheInputInAscendingOrder) {
    const RouteTextCase& c = GetParam();
    EXPECT_EQ(route_command_text(c.input, c.pending), c.text);
}

// In the first row input 3 sits at indexes 0, 3 and 7, which become outputs 1, 4 and 8. An input
// outside 1 to 8 gives no text even where entries match it.
INSTANTIATE_TEST_SUITE_P(
    Rows, RouteText,
    testing::Values(RouteTextCase{3, {3, 0, 0, 3, 0, 0, 0, 3}, "3V1,4,8."},
                    RouteTextCase{3, {3, 3, 3, 3, 3, 3, 3, 3}, "3V1,2,3,4,5,6,7,8."},
                    RouteTextCase{1, {0, 0, 0, 0, 0, 0, 0, 1}, "1V8."},
                    RouteTextCase{8, {8, 0, 0, 0, 0, 0, 0, 0}, "8V1."},
                    // Outputs pending for another input are not this input's routes.
                    RouteTextCase{5, {2, 5, 2, 0, 5, 0, 0, 0}, "5V2,5."},
                    RouteTextCase{4, {0, 0, 0, 0, 0, 0, 0, 0}, ""},
                    RouteTextCase{4, {3, 3, 3, 3, 3, 3, 3, 3}, ""},
                    // No text names an input the switcher does not have.
                    RouteTextCase{200, {200, 0, 0, 0, 0, 0, 0, 0}, ""},
                    RouteTextCase{9, {9, 9, 0, 0, 0, 0, 0, 0}, ""},
                    RouteTextCase{0, {0, 0, 0, 0, 0, 0, 0, 0}, ""}));

TEST(RouteText, IsTwoBytesPlusTwoPerOutput) {
    MatrixRow pending{};
    for (int outputs = 1; outputs <= 8; ++outputs) {
        pending[static_cast<std::size_t>(outputs - 1)] = 6;
        // The fixed two bytes are the input digit and the V; each output adds its digit and a
        // comma, or the final full stop. One output makes 4 bytes and eight make 18.
        EXPECT_EQ(route_command_text(6, pending).size(), 2u + 2u * outputs);
    }
}

TEST(RoutingTexts, ASalvoIsOneTextPerInputInAscendingOrder) {
    // Input 3 comes before input 5 although output 1 belongs to 5, since the texts follow input
    // numbers. The zeros give no text.
    EXPECT_EQ(salvo_texts({5, 3, 0, 3, 0, 0, 0, 3}),
              (std::vector<std::string>{"3V2,4,8.", "5V1."}));
    EXPECT_EQ(salvo_texts({1, 2, 3, 4, 5, 6, 7, 8}).size(), 8u);
    EXPECT_EQ(salvo_texts({2, 2, 2, 2, 2, 2, 2, 2}),
              std::vector<std::string>{"2V1,2,3,4,5,6,7,8."});
    EXPECT_TRUE(salvo_texts({}).empty());
    EXPECT_TRUE(salvo_texts({9, 0, 0, 0, 0, 0, 0, 0}).empty()) << "no text for an input it lacks";
}

TEST(RoutingTexts, OneToAllAndOneToOne) {
    EXPECT_EQ(one_to_all_text(3), "3All.");
    EXPECT_EQ(one_to_all_text(8), "8All.");
    EXPECT_EQ(one_to_all_text(1).size(), 5u);
    EXPECT_EQ(one_to_all_text(0), "");
    EXPECT_EQ(one_to_all_text(9), "");
    EXPECT_EQ(one_to_all_text(200), "");
    EXPECT_EQ(one_to_one_text(), "All#.");
}

TEST(RouteReadBackFrame, IsAlwaysFor0x82Number1WithTheLinkOfTheMode) {
    // The two frames differ in the link byte at offset 6 and so in the checksum, which goes low
    // byte first: A5+6C+14+82+01+01+52 = 507 = 0x1FB, against 506 = 0x1FA for serial.
    EXPECT_EQ(route_read_back_frame(kModeNetwork),
              from_hex("A5 6C 14 00 82 01 01 00 00 00 00 00 00 00 00 00 52 FB 01 AE"));
    EXPECT_EQ(route_read_back_frame(kModeSerial),
              from_hex("A5 6C 14 00 82 01 00 00 00 00 00 00 00 00 00 00 52 FA 01 AE"));
}

// A reply as a switcher sends it: 29 bytes, routes at 18..25.
std::vector<std::uint8_t> reply_with(const MatrixRow& routes, std::size_t length = 29) {
    // A frame has 20 bytes besides its data, and the data starts at offset 17, so index 1 of these
    // 9 bytes lands at offset 18.
    std::vector<std::uint8_t> data(29 - 20, 0);
    std::copy(routes.begin(), routes.end(), data.begin() + 1);
    Bytes reply = build_frame(0x82, 1, 1, 0x52, data.data(), data.size());
    // Cut only after the frame is built, so a short reply still carries the length byte of the
    // whole one.
    reply.resize(length);
    return reply;
}

// A reply taken gives `routes`; one refused gives none, so the row stays as it was.
struct ReplyCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::optional<MatrixRow> routes;
};

class RouteReplyRule : public testing::TestWithParam<ReplyCase> {};

TEST_P(RouteReplyRule, TakesOnlyWholeReadBackReplies) {
    const ReplyCase& c = GetParam();
    EXPECT_EQ(is_route_reply(c.bytes.data(), c.bytes.size()), c.routes.has_value());
    EXPECT_EQ(parse_route_reply(c.bytes.data(), c.bytes.size()), c.routes);
}

std::vector<std::uint8_t> flipped(std::vector<std::uint8_t> bytes, std::size_t at) {
    bytes[at] ^= 0xFF;
    return bytes;
}

// The routes end at offset 25, so 26 bytes are enough and 25 lose the route of output 8. Offset 16
// is the command byte and 26 the first checksum byte.
INSTANTIATE_TEST_SUITE_P(
    Replies, RouteReplyRule,
    testing::Values(
        ReplyCase{"whole", reply_with({2, 2, 5, 1, 8, 7, 3, 4}), MatrixRow{2, 2, 5, 1, 8, 7, 3, 4}},
        ReplyCase{"bad_checksum_is_not_examined", flipped(reply_with({1, 2, 3, 4, 5, 6, 7, 8}), 26),
                  MatrixRow{1, 2, 3, 4, 5, 6, 7, 8}},
        ReplyCase{"just_long_enough", reply_with({4, 4, 4, 4, 4, 4, 4, 1}, 26),
                  MatrixRow{4, 4, 4, 4, 4, 4, 4, 1}},
        ReplyCase{"values_outside_1_to_8_are_kept_as_sent", reply_with({0, 9, 3, 255, 5, 6, 7, 8}),
                  MatrixRow{0, 9, 3, 255, 5, 6, 7, 8}},
        ReplyCase{"one_byte_short", reply_with({4, 4, 4, 4, 4, 4, 4, 4}, 25), std::nullopt},
        ReplyCase{"head_only", reply_with({4, 4, 4, 4, 4, 4, 4, 4}, 20), std::nullopt},
        ReplyCase{"empty", {}, std::nullopt},
        ReplyCase{"another_command", flipped(reply_with({4, 4, 4, 4, 4, 4, 4, 4}), 16),
                  std::nullopt}),
    [](const testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

TEST(RouteReplyRule, NoBytesAtAllAreRefused) {
    // The size alone would pass, so the refusal comes from the null pointer.
    EXPECT_FALSE(parse_route_reply(nullptr, 29));
}

TEST(MatrixLayout, At96DpiTheDesignNumbersArePixels) {
    const MatrixPageLayout l = matrix_page_layout(96, 96);
    for (int k = 0; k < 8; ++k) {
        const auto i = static_cast<std::size_t>(k);
        EXPECT_EQ(l.input_keys[i], (ControlPlace{80 + 68 * k, 105, 60, 65})) << k;
        EXPECT_EQ(l.output_keys[i], (ControlPlace{80 + 68 * k, 255, 60, 65})) << k;
        EXPECT_EQ(l.status_keys[i], (ControlPlace{80 + 68 * k, 405, 60, 65})) << k;
    }
    EXPECT_EQ(l.panel_area, (ControlPlace{750, 105, 490, 420}));

    const FunctionPanelLayout p = function_panel_layout(96, 96);
    EXPECT_EQ(p.one_to_all, (ControlPlace{200, 120, 190, 39}));
    EXPECT_EQ(p.one_to_one, (ControlPlace{200, 195, 190, 37}));
    EXPECT_EQ(p.lock, (ControlPlace{280, 280, 110, 45}));
    EXPECT_EQ(p.apply, (ControlPlace{100, 280, 110, 45}));
}

TEST(MatrixLayout, PositionsScaleWithTheirOwnAxisAndKeySizesDoNot) {
    const MatrixPageLayout l = matrix_page_layout(144, 120);
    // The scale is 144/96 = 1.5 across and 120/96 = 1.25 down, with fractions cut off: 105 gives
    // 131.25, so 131, and 255 gives 318.75, so 318.
    EXPECT_EQ(l.input_keys[0], (ControlPlace{120, 131, 60, 65}));
    EXPECT_EQ(l.output_keys[1], (ControlPlace{222, 318, 60, 65}));
    EXPECT_EQ(l.status_keys[7], (ControlPlace{834, 506, 60, 65}));
    // Unlike the keys, the panel area scales in size too: 490 x 1.5 = 735 and 420 x 1.25 = 525.
    EXPECT_EQ(l.panel_area, (ControlPlace{1125, 131, 735, 525}));

    const FunctionPanelLayout p = function_panel_layout(144, 120);
    EXPECT_EQ(p.one_to_all, (ControlPlace{300, 150, 190, 39}));
    EXPECT_EQ(p.one_to_one, (ControlPlace{300, 243, 190, 37}));
    EXPECT_EQ(p.apply, (ControlPlace{150, 350, 110, 45}));
    EXPECT_EQ(p.lock, (ControlPlace{380, 350, 110, 45}));
}

// Button widths stay fixed, so lock has to be placed from the right edge of the wide buttons, not
// by scaling its own 280. At 144 DPI that is 300 + 190 - 110 = 380; scaling would give 420 and
// stick out by 40.
TEST(MatrixLayout, LockEndsWhereTheWideButtonsEndAtAnyDpi) {
    for (int dpi : {96, 100, 110, 120, 125, 144, 168, 192}) {
        const FunctionPanelLayout p = function_panel_layout(dpi, 96);
        EXPECT_EQ(p.lock.x + p.lock.width, p.one_to_all.x + p.one_to_all.width) << dpi;
        EXPECT_EQ(p.lock.x + p.lock.width, p.one_to_one.x + p.one_to_one.width) << dpi;
    }
}

}  // namespace
}  // namespace kv
