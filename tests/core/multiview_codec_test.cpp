#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/multiview_codec.h"
#include "protocol/umd_label.h"
#include "support/hex.h"

namespace kv {

// Readable failure output for whole replies.
void PrintTo(const AllDataReply& r, std::ostream* os);

namespace {

using test::from_hex;
using test::to_hex;

// The fields are device type, device number and link flag, and they land in frame bytes 4, 5 and
// 6. With zeros there, a checksum depends just on the fixed bytes and the payload.
constexpr FrameHeader kZero{0x00, 0x00, 0};
// Differs from kSerial in the link flag alone, so the same command built with both has checksums
// one apart.
constexpr FrameHeader kNet{0xA1, 0x01, 1};
constexpr FrameHeader kSerial{0xA1, 0x01, 0};

// "none", or the code units as hex, so a mismatch shows exactly which unit differs.
std::string units(const std::optional<std::u16string>& text) {
    // Keeps a missing text apart from an empty one, which prints as u"". The slot tests rely on
    // this difference.
    if (!text) {
        return "none";
    }
    std::string out = "u\"";
    for (char16_t c : *text) {
        // Backslash, x, four hex digits and the terminating null take 7 bytes. A char16_t unit
        // never needs more than four digits.
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%04X", static_cast<unsigned>(c));
        out += buf;
    }
    return out + "\"";
}

// The bytes in a heap block of exactly their size, so the sanitizer build flags
// any read past the last one.
std::unique_ptr<std::uint8_t[]> exact_copy(const std::vector<std::uint8_t>& bytes,
                                           std::size_t count) {
    // The block starts zeroed, so a count larger than the source leaves zeros at its end. A count
    // of 0 still yields a non-null pointer, so empty input is a different case from null input.
    auto block = std::make_unique<std::uint8_t[]>(count);
    std::copy_n(bytes.begin(), std::min(count, bytes.size()), block.get());
    return block;
}

// ---- Builders ----------------------------------------------------------------

struct BuilderCase {
    // Also used as the suffix of the test name, so it must be unique in its table and made of
    // letters, digits and underscores.
    const char* name;
    // Held as a callable so the builder runs inside the test body, not while the table is being
    // set up.
    std::function<Bytes()> build;
    const char* expected;
};

// GoogleTest finds this through the parameter's namespace and shows the row name on a failure;
// without it the parameter would be printed as raw bytes.
void PrintTo(const BuilderCase& c, std::ostream* os) {
    *os << c.name;
}

class MultiviewBuilder : public testing::TestWithParam<BuilderCase> {};

// The expected frames share one shape: A5 6C, the total length low byte first, the header, the
// command at byte 16, the payload, a two-byte checksum low byte first, and AE. The length counts
// the whole frame, so 0x14 is 20 bytes with no payload, 0x15 adds one byte and 0x16 two. The
// checksum is the sum of the bytes before it: 516 = 0x204 is sent as 04 02.
TEST_P(MultiviewBuilder, WritesTheWholeFrame) {
    const BuilderCase& c = GetParam();
    // The expected hex goes through from_hex and back so that both sides have the same spacing and
    // letter case, and a mismatch is readable as hex.
    EXPECT_EQ(to_hex(c.build()), to_hex(from_hex(c.expected)));
}

// Each checksum comment lists the non-zero bytes before the checksum and their sum.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, MultiviewBuilder,
    testing::Values(
        // A5+6C+14+32 = 165+108+20+50 = 343 = 0x157
        BuilderCase{"A56C1400_000000_32_5701AE",
                    [] { return build_get_all_data_request(kZero); },
                    "A5 6C 14 00 00 00 00 00 00 00 00 00 00 00 00 00 32 57 01 AE"},
        // 343 + A1+01+01 = 343+163 = 506 = 0x1FA
        BuilderCase{"A56C1400_A10101_32_FA01AE",
                    [] { return build_get_all_data_request(kNet); },
                    "A5 6C 14 00 A1 01 01 00 00 00 00 00 00 00 00 00 32 FA 01 AE"},
        // A5+6C+15+33+08 = 165+108+21+51+8 = 353 = 0x161
        BuilderCase{"A56C1500_000000_33_08_6101AE",
                    [] { return build_set_layout_frame(kZero, 8); },
                    "A5 6C 15 00 00 00 00 00 00 00 00 00 00 00 00 00 33 08 61 01 AE"},
        // 353 + A1+01+01 = 516 = 0x204
        BuilderCase{"A56C1500_A10101_33_08_0402AE",
                    [] { return build_set_layout_frame(kNet, 8); },
                    "A5 6C 15 00 A1 01 01 00 00 00 00 00 00 00 00 00 33 08 04 02 AE"},
        // A5+6C+15+A1+03+33+10 = 165+108+21+161+3+51+16 = 525 = 0x20D
        BuilderCase{"A56C1500_A10300_33_10_0D02AE",
                    [] { return build_set_layout_frame({0xA1, 0x03, 0}, 16); },
                    "A5 6C 15 00 A1 03 00 00 00 00 00 00 00 00 00 00 33 10 0D 02 AE"},
        // A5+6C+16+34+03+02 = 165+108+22+52+3+2 = 352 = 0x160
        BuilderCase{"A56C1600_000000_34_0302_6001AE",
                    [] { return build_window_source_frame(kZero, 3, 2); },
                    "A5 6C 16 00 00 00 00 00 00 00 00 00 00 00 00 00 34 03 02 60 01 AE"},
        // A5+6C+16+A1+01+01+34+10+10 = 165+108+22+161+1+1+52+16+16 = 542 = 0x21E
        BuilderCase{"A56C1600_A10101_34_1010_1E02AE",
                    [] { return build_window_source_frame(kNet, 16, 16); },
                    "A5 6C 16 00 A1 01 01 00 00 00 00 00 00 00 00 00 34 10 10 1E 02 AE"},
        // A5+6C+15+A1+01+01+36+01 = 165+108+21+161+1+1+54+1 = 512 = 0x200
        BuilderCase{"A56C1500_A10101_36_01_0002AE",
                    [] { return build_umd_enable_frame(kNet, 1); },
                    "A5 6C 15 00 A1 01 01 00 00 00 00 00 00 00 00 00 36 01 00 02 AE"},
        // A5+6C+15+A1+01+36 = 165+108+21+161+1+54 = 510 = 0x1FE
        BuilderCase{"A56C1500_A10100_36_00_FE01AE",
                    [] { return build_umd_enable_frame(kSerial, 0); },
                    "A5 6C 15 00 A1 01 00 00 00 00 00 00 00 00 00 00 36 00 FE 01 AE"},
        // A5+6C+16+A1+01+01+3B+04+02 = 165+108+22+161+1+1+59+4+2 = 523 = 0x20B
        BuilderCase{"A56C1600_A10101_3B_0402_0B02AE",
                    [] { return build_umd_text_color_frame(kNet, 4, 2); },
                    "A5 6C 16 00 A1 01 01 00 00 00 00 00 00 00 00 00 3B 04 02 0B 02 AE"},
        // A5+6C+16+A1+01+01+3C+06 = 165+108+22+161+1+1+60+6 = 524 = 0x20C
        BuilderCase{"A56C1600_A10101_3C_0006_0C02AE",
                    [] { return build_umd_back_color_frame(kNet, 0, 6); },
                    "A5 6C 16 00 A1 01 01 00 00 00 00 00 00 00 00 00 3C 00 06 0C 02 AE"},
        // A5+6C+16+A1+01+3D+02+07 = 165+108+22+161+1+61+2+7 = 527 = 0x20F
        BuilderCase{"A56C1600_A10100_3D_0207_0F02AE",
                    [] { return build_resolution_text_color_frame(kSerial, 2, 7); },
                    "A5 6C 16 00 A1 01 00 00 00 00 00 00 00 00 00 00 3D 02 07 0F 02 AE"},
        // A5+6C+16+A1+02+01+3E+10+0F = 165+108+22+161+2+1+62+16+15 = 552 = 0x228
        BuilderCase{"A56C1600_A10201_3E_100F_2802AE",
                    [] { return build_resolution_back_color_frame({0xA1, 0x02, 1}, 16, 15); },
                    "A5 6C 16 00 A1 02 01 00 00 00 00 00 00 00 00 00 3E 10 0F 28 02 AE"},
        // 720p50 is code 6. A5+6C+16+A1+01+01+19+06 = 165+108+22+161+1+1+25+6 = 489 = 0x1E9
        BuilderCase{"A56C1600_A10101_19_0006_E901AE",
                    [] { return build_resolution_type_frame(kNet, 0x06); },
                    "A5 6C 16 00 A1 01 01 00 00 00 00 00 00 00 00 00 19 00 06 E9 01 AE"},
        // A5+6C+15+A1+01+01+3A+01 = 165+108+21+161+1+1+58+1 = 516 = 0x204
        BuilderCase{"A56C1500_A10101_3A_01_0402AE",
                    [] { return build_resolution_enable_frame(kNet, 1); },
                    "A5 6C 15 00 A1 01 01 00 00 00 00 00 00 00 00 00 3A 01 04 02 AE"},
        // A5+6C+15+A1+01+37+01 = 165+108+21+161+1+55+1 = 512 = 0x200
        BuilderCase{"A56C1500_A10100_37_01_0002AE",
                    [] { return build_audio_meter_frame(kSerial, 1); },
                    "A5 6C 15 00 A1 01 00 00 00 00 00 00 00 00 00 00 37 01 00 02 AE"},
        // A5+6C+15+A1+01+01+39+10 = 165+108+21+161+1+1+57+16 = 530 = 0x212
        BuilderCase{"A56C1500_A10101_39_10_1202AE",
                    [] { return build_audio_source_frame(kNet, 0x10); },
                    "A5 6C 15 00 A1 01 01 00 00 00 00 00 00 00 00 00 39 10 12 02 AE"},
        // A5+6C+15+A1+01+01+38 = 165+108+21+161+1+1+56 = 513 = 0x201
        BuilderCase{"A56C1500_A10101_38_00_0102AE",
                    [] { return build_set_default_frame(kNet); },
                    "A5 6C 15 00 A1 01 01 00 00 00 00 00 00 00 00 00 38 00 01 02 AE"},
        // A5+6C+15+A1+01+01+3F+01 = 165+108+21+161+1+1+63+1 = 521 = 0x209
        BuilderCase{"A56C1500_A10101_3F_01_0902AE",
                    [] { return build_border_frame(kNet, 1); },
                    "A5 6C 15 00 A1 01 01 00 00 00 00 00 00 00 00 00 3F 01 09 02 AE"},
        // A5+6C+15+A1+01+50+01 = 165+108+21+161+1+80+1 = 537 = 0x219
        BuilderCase{"A56C1500_A10100_50_01_1902AE",
                    [] { return build_lock_frame(kSerial, 1); },
                    "A5 6C 15 00 A1 01 00 00 00 00 00 00 00 00 00 00 50 01 19 02 AE"}),
    [](const testing::TestParamInfo<BuilderCase>& info) { return std::string(info.param.name); });
// clang-format on

// ---- UMD text frame ----------------------------------------------------------

struct UmdCase {
    const char* name;
    FrameHeader header;
    // Sent at byte 17, counted from 1, directly after the command byte 1E.
    std::uint8_t window;
    std::u16string text;
    const char* expected;
};

// Prints the row name in place of the struct's bytes, which here include a string object.
void PrintTo(const UmdCase& c, std::ostream* os) {
    *os << c.name;
}

class UmdTextFrameTable : public testing::TestWithParam<UmdCase> {};

// Both overloads must give the same frame: the text one, and the byte one fed
// every byte of the text (longer than a frame can carry in one row).
TEST_P(UmdTextFrameTable, BothOverloadsWriteTheWholeFrame) {
    const UmdCase& c = GetParam();
    const std::vector<std::uint8_t> expected = from_hex(c.expected);

    const UmdTextBuild from_text = build_umd_text_frame(c.header, c.window, c.text);
    EXPECT_TRUE(from_text.built()) << from_text.problem;
    EXPECT_EQ(to_hex(from_text.frame), to_hex(expected));

    std::vector<std::uint8_t> text_bytes;
    for (char16_t unit : c.text) {
        text_bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        text_bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    const auto block = exact_copy(text_bytes, text_bytes.size());
    UmdTextFrame out;
    out.fill(0xEE);
    const std::optional<std::size_t> built =
        build_umd_text_frame(out, block.get(), text_bytes.size(), c.header.device_type,
                             c.header.device_number, c.header.link_flag, c.window);
    ASSERT_TRUE(built.has_value());
    const std::size_t length = *built;
    ASSERT_EQ(length, expected.size());
    EXPECT_EQ(to_hex({out.begin(), out.begin() + static_cast<std::ptrdiff_t>(length)}),
              to_hex(expected));
    // The rest of the buffer is cleared, not left from an earlier frame.
    EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(length), out.end(),
                            [](std::uint8_t b) { return b == 0; }));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, UmdTextFrameTable,
    testing::Values(
        // A5+6C+24+1E+10+01+01+01+01+43+41+4D+31
        //   = 165+108+36+30+16+4+67+65+77+49 = 617 = 0x269
        UmdCase{"A56C2400_000000_1E10_CAM1_6902AE", kZero, 16, u"CAM1",
                "A5 6C 24 00 00 00 00 00 00 00 00 00 00 00 00 00 1E 10 01 00 01 00 01 00 01"
                " 43 00 41 00 4D 00 31 00 69 02 AE"},
        // 28 bytes. A5+6C+1C+1E+03+01+01+01+01 = 165+108+28+30+3+4 = 338 = 0x152
        UmdCase{"A56C1C00_000000_1E03_Empty_5201AE", kZero, 3, u"",
                "A5 6C 1C 00 00 00 00 00 00 00 00 00 00 00 00 00 1E 03 01 00 01 00 01 00 01"
                " 52 01 AE"},
        // 60 bytes. A5+6C+3C+A1+01+01+1E+01+01+01+01+01 = 165+108+60+161+1+1+30+5 = 531,
        // plus 'A'..'P' = 16 x 65 + (0+1+..+15) = 1040+120 = 1160; 531+1160 = 1691 = 0x69B
        UmdCase{"A56C3C00_A10101_1E01_16Units_9B06AE", kNet, 1, u"ABCDEFGHIJKLMNOP",
                "A5 6C 3C 00 A1 01 01 00 00 00 00 00 00 00 00 00 1E 01 01 00 01 00 01 00 01"
                " 41 00 42 00 43 00 44 00 45 00 46 00 47 00 48 00"
                " 49 00 4A 00 4B 00 4C 00 4D 00 4E 00 4F 00 50 00 9B 06 AE"},
        // 30 units: only the first 16 go out, so the frame is the one above.
        UmdCase{"A56C3C00_A10101_1E01_30UnitsCutTo16_9B06AE", kNet, 1,
                u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123",
                "A5 6C 3C 00 A1 01 01 00 00 00 00 00 00 00 00 00 1E 01 01 00 01 00 01 00 01"
                " 41 00 42 00 43 00 44 00 45 00 46 00 47 00 48 00"
                " 49 00 4A 00 4B 00 4C 00 4D 00 4E 00 4F 00 50 00 9B 06 AE"},
        // U+6444 U+50CF U+673A U+4E00, low byte first.
        // A5+6C+24+A1+01+01+1E+05+01+01+01+01 = 165+108+36+161+1+1+30+5+4 = 511,
        // plus 44+64+CF+50+3A+67+00+4E = 68+100+207+80+58+103+0+78 = 694; 1205 = 0x4B5
        UmdCase{"A56C2400_A10101_1E05_4464CF503A67004E_B504AE", kNet, 5,
                u"\u6444\u50CF\u673A\u4E00",
                "A5 6C 24 00 A1 01 01 00 00 00 00 00 00 00 00 00 1E 05 01 00 01 00 01 00 01"
                " 44 64 CF 50 3A 67 00 4E B5 04 AE"},
        // A surrogate pair travels as its two code units.
        // A5+6C+20+A1+01+1E+09+01+01+01+01 = 165+108+32+161+1+30+9+4 = 510,
        // plus 3C+D8+A5+DF = 60+216+165+223 = 664; 1174 = 0x496
        UmdCase{"A56C2000_A10100_1E09_3CD8A5DF_9604AE", kSerial, 9, u"\xD83C\xDFA5",
                "A5 6C 20 00 A1 01 00 00 00 00 00 00 00 00 00 00 1E 09 01 00 01 00 01 00 01"
                " 3C D8 A5 DF 96 04 AE"}),
    [](const testing::TestParamInfo<UmdCase>& info) { return std::string(info.param.name); });
// clang-format on

struct UmdBytesCase {
    const char* name;
    // Give as many bytes as byte_count claims unless null_text is set; the block has no spare byte
    // after them.
    const char* text;  // hex; the buffer handed over holds exactly these bytes
    std::size_t byte_count;
    // Passes a null pointer together with the nonzero byte_count, to show that the count alone
    // does not make the builder read.
    bool null_text;
    const char* expected;
};

// Shows the row name, which already tells the bytes and the checksum, in failure messages.
void PrintTo(const UmdBytesCase& c, std::ostream* os) {
    *os << c.name;
}

class UmdTextFrameFromBytes : public testing::TestWithParam<UmdBytesCase> {};

TEST_P(UmdTextFrameFromBytes, CarriesWholeUnitsOnly) {
    const UmdBytesCase& c = GetParam();
    const std::vector<std::uint8_t> text = from_hex(c.text);
    const auto block = exact_copy(text, text.size());
    const std::vector<std::uint8_t> expected = from_hex(c.expected);
    UmdTextFrame out;
    out.fill(0xEE);
    const std::optional<std::size_t> built = build_umd_text_frame(
        out, c.null_text ? nullptr : block.get(), c.byte_count, 0xA1, 0x01, 1, 2);
    ASSERT_TRUE(built.has_value());
    const std::size_t length = *built;
    ASSERT_EQ(length, expected.size());
    EXPECT_EQ(to_hex({out.begin(), out.begin() + static_cast<std::ptrdiff_t>(length)}),
              to_hex(expected));
    EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(length), out.end(),
                            [](std::uint8_t b) { return b == 0; }));
}

// All rows: header A1/01/1, window 2.
// Head alone: A5+6C+A1+01+01+1E+02+01+01+01+01 = 165+108+161+1+1+30+2+4 = 472, plus the
// length byte.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, UmdTextFrameFromBytes,
    testing::Values(
        // Five bytes: the odd 43 is dropped. 472+20+41+42 = 472+32+65+66 = 635 = 0x27B
        UmdBytesCase{"A56C2000_1E02_41004200_Odd43Dropped_7B02AE", "41 00 42 00 43", 5, false,
                     "A5 6C 20 00 A1 01 01 00 00 00 00 00 00 00 00 00 1E 02 01 00 01 00 01 00 01"
                     " 41 00 42 00 7B 02 AE"},
        // One byte is no unit at all. 472+1C = 500 = 0x1F4
        UmdBytesCase{"A56C1C00_1E02_Single5ADropped_F401AE", "5A", 1, false,
                     "A5 6C 1C 00 A1 01 01 00 00 00 00 00 00 00 00 00 1E 02 01 00 01 00 01 00 01"
                     " F4 01 AE"},
        // No buffer: nothing is read, whatever the count says.
        UmdBytesCase{"A56C1C00_1E02_NullText_F401AE", "", 8, true,
                     "A5 6C 1C 00 A1 01 01 00 00 00 00 00 00 00 00 00 1E 02 01 00 01 00 01 00 01"
                     " F4 01 AE"},
        // 33 bytes: 32 carried. 472+3C = 532, plus 32 x 0x7F = 4064; 4596 = 0x11F4
        UmdBytesCase{"A56C3C00_1E02_33x7FCutTo32_F411AE",
                     "7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F"
                     " 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F", 33, false,
                     "A5 6C 3C 00 A1 01 01 00 00 00 00 00 00 00 00 00 1E 02 01 00 01 00 01 00 01"
                     " 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F"
                     " 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F F4 11 AE"}),
    [](const testing::TestParamInfo<UmdBytesCase>& info) { return std::string(info.param.name); });
// clang-format on

// ---- Labels the frame refuses --------------------------------------------------

struct RefusedLabelCase {
    const char* name;
    std::u16string text;
    const char* problem;
};

void PrintTo(const RefusedLabelCase& c, std::ostream* os) {
    *os << c.name;
}

class UmdTextFrameRefusal : public testing::TestWithParam<RefusedLabelCase> {};

// Neither overload builds a frame around a control character, whatever the
// text around it: the text overload says why, the byte overload leaves its
// buffer cleared.
TEST_P(UmdTextFrameRefusal, BuildsNoFrame) {
    const RefusedLabelCase& c = GetParam();
    const UmdTextBuild built = build_umd_text_frame(kNet, 7, c.text);
    EXPECT_FALSE(built.built());
    EXPECT_TRUE(built.frame.empty()) << to_hex(built.frame);
    EXPECT_EQ(built.problem, c.problem);
    ASSERT_EQ(umd_label_problem(c.text), std::optional<std::string>(c.problem));

    std::vector<std::uint8_t> text_bytes;
    for (char16_t unit : c.text) {
        text_bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        text_bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    const auto block = exact_copy(text_bytes, text_bytes.size());
    UmdTextFrame out;
    out.fill(0xEE);
    EXPECT_EQ(build_umd_text_frame(out, block.get(), text_bytes.size(), 0xA1, 0x01, 1, 7),
              std::nullopt);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::uint8_t b) { return b == 0; }));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, UmdTextFrameRefusal,
    testing::Values(
        // A spreadsheet cell copied with its line end.
        RefusedLabelCase{"CarriageReturnLineFeed", u"CAM 7\r\n",
                         "holds a control character (U+000D) at character 6"},
        RefusedLabelCase{"LineFeed", u"AB\nCD",
                         "holds a control character (U+000A) at character 3"},
        RefusedLabelCase{"Tab", u"CD\tEF", "holds a control character (U+0009) at character 3"},
        RefusedLabelCase{"Nul", std::u16string(u"A\0B", 3),
                         "holds a control character (U+0000) at character 2"},
        RefusedLabelCase{"NulAlone", std::u16string(1, u'\0'),
                         "holds a control character (U+0000) at character 1"},
        RefusedLabelCase{"U0001", u"\x01", "holds a control character (U+0001) at character 1"},
        RefusedLabelCase{"U001F", u"X\x1F", "holds a control character (U+001F) at character 2"},
        RefusedLabelCase{"Delete", u"CAM\x7F", "holds a control character (U+007F) at character 4"},
        RefusedLabelCase{"C1First", u"\x80", "holds a control character (U+0080) at character 1"},
        RefusedLabelCase{"C1NextLine", u"CAM\x85",
                         "holds a control character (U+0085) at character 4"},
        RefusedLabelCase{"C1Last", u"\x9F", "holds a control character (U+009F) at character 1"},
        // Characters are counted as the operator sees them: the pair is one.
        RefusedLabelCase{"AfterASurrogatePair", u"\xD83C\xDFA5\n",
                         "holds a control character (U+000A) at character 2"},
        RefusedLabelCase{"SixteenthUnit", u"ABCDEFGHIJKLMNO\t",
                         "holds a control character (U+0009) at character 16"}),
    [](const testing::TestParamInfo<RefusedLabelCase>& info) {
        return std::string(info.param.name);
    });
// clang-format on

struct KeptLabelCase {
    const char* name;
    std::u16string text;
    const char* data;  // the frame's data after the window number and fixed bytes
};

void PrintTo(const KeptLabelCase& c, std::ostream* os) {
    *os << c.name;
}

class UmdTextFrameKeeps : public testing::TestWithParam<KeptLabelCase> {};

// The characters on either side of the refused ranges, and every script, go
// out as they are.
TEST_P(UmdTextFrameKeeps, CarriesTheText) {
    const KeptLabelCase& c = GetParam();
    EXPECT_EQ(umd_label_problem(c.text.substr(0, kUmdTextMaxUnits)), std::nullopt);
    const UmdTextBuild built = build_umd_text_frame(kNet, 7, c.text);
    ASSERT_TRUE(built.built()) << built.problem;
    ASSERT_GE(built.frame.size(), 28u);
    const Bytes data(built.frame.begin() + 17, built.frame.end() - 3);
    EXPECT_EQ(to_hex(data), to_hex(from_hex(std::string("07 01 00 01 00 01 00 01 ") + c.data)));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, UmdTextFrameKeeps,
    testing::Values(
        KeptLabelCase{"SpaceAndTilde", u" ~", "20 00 7E 00"},
        KeptLabelCase{"NoBreakSpaceAfterC1", u"\xA0", "A0 00"},
        KeptLabelCase{"LatinAccents", u"\xC9T\xC9", "C9 00 54 00 C9 00"},
        KeptLabelCase{"Chinese", u"\u6444\u50CF\u673A 1", "44 64 CF 50 3A 67 20 00 31 00"},
        KeptLabelCase{"SurrogatePair", u"\xD83C\xDFA5", "3C D8 A5 DF"},
        // U+0A0D is Gurmukhi, though its low byte is a carriage return's.
        KeptLabelCase{"LowByteLikeAControl", u"\x0A0D", "0D 0A"},
        KeptLabelCase{"ReplacementCharacter", u"\xFFFD", "FD FF"},
        // Past the sixteenth unit nothing is carried, so nothing there is judged.
        KeptLabelCase{"ControlPastTheCut", u"ABCDEFGHIJKLMNOP\n",
                      "41 00 42 00 43 00 44 00 45 00 46 00 47 00 48 00"
                      " 49 00 4A 00 4B 00 4C 00 4D 00 4E 00 4F 00 50 00"}),
    [](const testing::TestParamInfo<KeptLabelCase>& info) { return std::string(info.param.name); });
// clang-format on

// The byte overload judges the units the unit will read, low byte first: an odd
// last byte is not carried, so it is not judged either.
TEST(UmdTextFrameFromBytes, JudgesTheCarriedUnitsLowByteFirst) {
    UmdTextFrame out;
    const std::uint8_t line_feed[] = {'A', 0, 0x0A, 0x00};
    EXPECT_EQ(build_umd_text_frame(out, line_feed, sizeof line_feed, 0xA1, 0x01, 1, 2),
              std::nullopt);
    const std::uint8_t gurmukhi[] = {'A', 0, 0x00, 0x0A};
    EXPECT_EQ(build_umd_text_frame(out, gurmukhi, sizeof gurmukhi, 0xA1, 0x01, 1, 2),
              std::optional<std::size_t>(32));
    const std::uint8_t odd_control[] = {'A', 0, 0x0A};
    EXPECT_EQ(build_umd_text_frame(out, odd_control, sizeof odd_control, 0xA1, 0x01, 1, 2),
              std::optional<std::size_t>(30));
}

// The UTF-8 form: what a file or a command line gives.
TEST(UmdLabelProblem, Utf8TextsAreJudgedAfterDecoding) {
    EXPECT_EQ(utf8_umd_label_problem("CAM 1"), std::nullopt);
    EXPECT_EQ(utf8_umd_label_problem("\xE6\x91\x84\xE5\x83\x8F\xE6\x9C\xBA 1"), std::nullopt);
    EXPECT_EQ(utf8_umd_label_problem(""), std::nullopt);
    EXPECT_EQ(utf8_umd_label_problem("CAM\xFF"), std::optional<std::string>("is not valid UTF-8"));
    EXPECT_EQ(utf8_umd_label_problem("\xC2"), std::optional<std::string>("is not valid UTF-8"));
    // U+0085 as UTF-8 is C2 85.
    EXPECT_EQ(utf8_umd_label_problem("CAM\xC2\x85"),
              std::optional<std::string>("holds a control character (U+0085) at character 4"));
    EXPECT_EQ(utf8_umd_label_problem(std::string("A\0", 2)),
              std::optional<std::string>("holds a control character (U+0000) at character 2"));
}

// ---- decode_umd_text ---------------------------------------------------------

struct DecodeCase {
    const char* name;
    const char* bytes;  // hex; exactly `length` bytes are handed over
    std::u16string expected;
};

// Makes a failing row show up by name; the name spells out the input bytes and the expected
// outcome.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class DecodeUmdText : public testing::TestWithParam<DecodeCase> {};

// Units are read low byte first and reading ends at the first unit whose two bytes are both zero.
// Thus 00 41 is the unit 0x4100 and does not end the text, while the 42 after 00 00 is not
// reached. Surrogates are passed on without checking that they form a pair.
TEST_P(DecodeUmdText, ReadsUtf16LeUnits) {
    const DecodeCase& c = GetParam();
    const std::vector<std::uint8_t> bytes = from_hex(c.bytes);
    const auto block = exact_copy(bytes, bytes.size());
    // Compares the code units as hex text, since a lone surrogate could not be printed as a
    // character.
    EXPECT_EQ(units(decode_umd_text(block.get(), bytes.size())), units(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, DecodeUmdText,
    testing::Values(DecodeCase{"Empty", "", u""}, DecodeCase{"43004100_CA", "43 00 41 00", u"CA"},
                    // The last byte alone is a unit with a zero high byte.
                    DecodeCase{"430041_CA", "43 00 41", u"CA"}, DecodeCase{"5A_Z", "5A", u"Z"},
                    DecodeCase{"410000004200_StopsAtZeroUnit", "41 00 00 00 42 00", u"A"},
                    DecodeCase{"0041_ZeroLowByteIsNoEnd", "00 41", u"\x4100"},
                    DecodeCase{"3CD8A5DF_PairKept", "3C D8 A5 DF", u"\xD83C\xDFA5"},
                    DecodeCase{"00DC_LoneSurrogateKept", "00 DC", u"\xDC00"}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// The count of 8 must not lead to a read; the result is an empty text.
TEST(DecodeUmdTextNull, ReadsNothing) {
    EXPECT_EQ(units(decode_umd_text(nullptr, 8)), units(u""));
}

// ---- Get-all-data reply ------------------------------------------------------

// A 669-byte reply as the unit sends it, laid out here by its wire offsets.
class Reply {
public:
    // Starts from a reply whose fields are zero and fills in just the head and the command byte
    // 0x32. The length 669 is 0x29D, hence 9D 02 at bytes 2 and 3.
    Reply() : bytes_(669, 0) {
        put(0, "A5 6C 9D 02 A1 01 01");
        put(16, "32");
    }

    // Writes as many bytes as the hex holds, starting at the given offset, and returns the object
    // so calls can be chained. A later put overwrites an earlier one.
    Reply& put(std::size_t at, std::string_view hex) {
        for (std::uint8_t b : from_hex(hex)) {
            // at() throws if a table row runs past byte 668, so a wrong offset fails the test and
            // does not corrupt memory.
            bytes_.at(at++) = b;
        }
        return *this;
    }

    // Window 1..16: length byte, then up to 32 text bytes.
    Reply& slot(int window, std::string_view hex) {
        // A slot takes 33 bytes, one for the length and 32 for text. Window 1 starts at 24, window
        // 2 at 57 and window 16 at 519, which ends at 551, right before the window sources at 552.
        // Text longer than 32 bytes here would run into the next slot.
        return put(24 + 33 * static_cast<std::size_t>(window - 1), hex);
    }

    std::vector<std::uint8_t> bytes() const {
        // The closing bytes go into a copy, so the object can be changed and turned into bytes
        // again.
        std::vector<std::uint8_t> f = bytes_;
        unsigned sum = 0;
        // Sums bytes 0..665, then stores the low 16 bits of the sum at 666 and 667, low byte
        // first, with AE as the last byte.
        for (std::size_t i = 0; i < 666; ++i) {
            sum += f[i];
        }
        f[666] = static_cast<std::uint8_t>(sum & 0xFF);
        f[667] = static_cast<std::uint8_t>((sum >> 8) & 0xFF);
        f[668] = 0xAE;
        return f;
    }

private:
    std::vector<std::uint8_t> bytes_;
};

// Parses from a block of exactly the given size, so a cut reply cannot be read past its end
// unnoticed. The copy may be freed on return because the texts and arrays in the result are
// compared after that.
std::optional<AllDataReply> parse(const std::vector<std::uint8_t>& bytes) {
    const auto block = exact_copy(bytes, bytes.size());
    return parse_all_data_reply(block.get(), bytes.size());
}

// Index 0 belongs to window 1. The hex must not hold more bytes than WindowBytes has room for;
// with fewer, the remaining entries stay 0.
WindowBytes window_bytes(std::string_view hex) {
    const std::vector<std::uint8_t> v = from_hex(hex);
    WindowBytes out{};
    std::copy(v.begin(), v.end(), out.begin());
    return out;
}

// Every field set to its own value, with filler in the bytes that are not read.
Reply full_reply() {
    // EE marks bytes 7..15, 17 and 568..599. No field in the expected result has that value, so a
    // field read from one of those places would fail the comparison. The four colour rows use
    // different sequences, so swapping two of them is noticed as well.
    Reply r;
    r.put(7, "EE EE EE EE EE EE EE EE EE")
        .put(17, "EE")
        .put(18, "0A 0E 01 01 10 01")
        .slot(1, "08 43 00 41 00 4D 00 31 00")
        .put(552, "03 03 10 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 01")
        .put(568, "EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE")
        .put(584, "EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE")
        .put(600, "01 00")
        .put(602, "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F")
        .put(618, "0F 0E 0D 0C 0B 0A 09 08 07 06 05 04 03 02 01 00")
        .put(634, "02 04 06 08 0A 0C 0E 01 03 05 07 09 0B 0D 0F 00")
        .put(650, "0E 0F 0E 0F 0E 0F 0E 0F 08 08 08 08 08 08 08 08");
    return r;
}

// A slot with length byte 0 reads as an empty text, not as no text, so the expected texts have to
// be set to empty strings before a test fills in its own.
AllDataReply empty_texts() {
    AllDataReply reply;
    reply.umd_text.fill(std::u16string{});
    return reply;
}

// Compares the whole struct at once. Windows 2 to 16 have no slot data in full_reply, so their
// texts are expected to be empty, and the expected numbers are the wire bytes in decimal: 0A is 10
// and 10 is 16.
TEST(ParseAllDataReply, ReadsEveryFieldAtItsOffset) {
    AllDataReply expected = empty_texts();
    expected.window_count = 10;
    expected.resolution_code = 14;
    expected.umd_enable = 1;
    expected.audio_meter_enable = 1;
    expected.audio_source = 16;
    expected.resolution_enable = 1;
    expected.umd_text[0] = u"CAM1";
    // The first two windows share source 3 on purpose: a source may appear more than once, and the
    // row is kept as sent.
    expected.window_source = window_bytes("03 03 10 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 01");
    expected.border_enable = 1;
    expected.lock_state = 0;
    expected.umd_text_color = window_bytes("00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F");
    expected.umd_back_color = window_bytes("0F 0E 0D 0C 0B 0A 09 08 07 06 05 04 03 02 01 00");
    expected.resolution_text_color =
        window_bytes("02 04 06 08 0A 0C 0E 01 03 05 07 09 0B 0D 0F 00");
    expected.resolution_back_color =
        window_bytes("0E 0F 0E 0F 0E 0F 0E 0F 08 08 08 08 08 08 08 08");

    // The parser returns an optional, and an empty one is unequal to any value, so a refused reply
    // fails here too.
    EXPECT_EQ(parse(full_reply().bytes()), expected);
}

struct ScalarCase {
    const char* name;
    const char* at18;   // window count, resolution code, UMD, meter, audio source, res. text
    const char* at600;  // border, lock
    // The first six values come from bytes 18..23 and the last two from bytes 600 and 601, in wire
    // order.
    std::array<std::uint8_t, 8> expected;
};

// Row names carry the two hex groups, so the failing input can be read from the message.
void PrintTo(const ScalarCase& c, std::ostream* os) {
    *os << c.name;
}

class ParseReplyScalars : public testing::TestWithParam<ScalarCase> {};

// Stored as sent: no table lookup and no range check happen here.
TEST_P(ParseReplyScalars, StoredRaw) {
    const ScalarCase& c = GetParam();
    // The remaining bytes stay zero, which is enough because these fields are read without regard
    // to the texts or the window rows.
    const auto reply = parse(Reply().put(18, c.at18).put(600, c.at600).bytes());
    ASSERT_TRUE(reply);
    // The order must match ScalarCase::expected, as the arrays are compared position by position.
    const std::array<std::uint8_t, 8> got = {reply->window_count,  reply->resolution_code,
                                             reply->umd_enable,    reply->audio_meter_enable,
                                             reply->audio_source,  reply->resolution_enable,
                                             reply->border_enable, reply->lock_state};
    EXPECT_EQ(got, c.expected);
}

// In the second row FF at byte 22 becomes audio source 255, and in the third an enable byte of FF
// stays 255 and is not reduced to 1.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseReplyScalars,
    testing::Values(
        ScalarCase{"0A0E01011001_0001", "0A 0E 01 01 10 01", "00 01", {10, 14, 1, 1, 16, 1, 0, 1}},
        // Window count 5 and resolution code 2 are in no table.
        ScalarCase{"05020000FF00_0100", "05 02 00 00 FF 00", "01 00", {5, 2, 0, 0, 255, 0, 1, 0}},
        ScalarCase{
            "1007020301FF_02FF", "10 07 02 03 01 FF", "02 FF", {16, 7, 2, 3, 1, 255, 2, 255}}),
    [](const testing::TestParamInfo<ScalarCase>& info) { return std::string(info.param.name); });

struct SlotCase {
    const char* name;
    int window;
    const char* slot;  // length byte, then text bytes
    // nullopt stands for a length byte above 32, and an empty string for a slot that is valid but
    // has no text.
    std::optional<std::u16string> expected;
};

// Prints the row name, since optional text would otherwise be hard to read in a failure message.
void PrintTo(const SlotCase& c, std::ostream* os) {
    *os << c.name;
}

// Each row tries one slot in one window, numbered from 1, while the other 15 windows keep their
// marker text.
class ParseReplyUmdSlot : public testing::TestWithParam<SlotCase> {};

// Every other window holds a one-letter text of its own, so a slot read from
// the wrong place, or a long slot spilling into its neighbour, shows up there.
TEST_P(ParseReplyUmdSlot, ReadsTheSlotAndLeavesItsNeighbours) {
    const SlotCase& c = GetParam();
    Reply r;
    for (int w = 1; w <= 16; ++w) {
        // Length 2 and one unit: window 1 gets 02 61 00, the letter a, and window 16 gets 02 70
        // 00, the letter p.
        const std::string marker = "02 " + to_hex({static_cast<std::uint8_t>('a' + w - 1)}) + " 00";
        r.slot(w, marker);
    }
    // Written after the markers so that it replaces the chosen window's own. The 07 at byte 552
    // directly follows the last byte of slot 16 and shows whether reading that slot disturbs the
    // sources.
    r.slot(c.window, c.slot).put(552, "07");
    const auto reply = parse(r.bytes());
    ASSERT_TRUE(reply);
    for (int w = 1; w <= 16; ++w) {
        // Expects the row's own result for the chosen window and the marker letter for the others.
        // Comparing through units() also catches an empty text where none is due.
        const std::optional<std::u16string> want =
            w == c.window ? c.expected
                          : std::optional<std::u16string>(
                                std::u16string(1, static_cast<char16_t>(u'a' + w - 1)));
        EXPECT_EQ(units(reply->umd_text[static_cast<std::size_t>(w - 1)]), units(want))
            << "window " << w;
    }
    // Holds for a rejected slot as well: a length of 0xFF in window 16 must not move the offset at
    // which the sources are read.
    EXPECT_EQ(reply->window_source[0], 7);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, ParseReplyUmdSlot,
    testing::Values(
        SlotCase{"W1_00_4100_Empty", 1, "00 41 00", u""},
        SlotCase{"W16_08_43004100_4D003100_CAM1", 16, "08 43 00 41 00 4D 00 31 00", u"CAM1"},
        // A full slot in the last window ends right before the sources.
        SlotCase{"W16_20_16Units", 16,
                 "20 41 00 42 00 43 00 44 00 45 00 46 00 47 00 48 00"
                 " 49 00 4A 00 4B 00 4C 00 4D 00 4E 00 4F 00 50 00",
                 u"ABCDEFGHIJKLMNOP"},
        SlotCase{"W7_20_16Units", 7,
                 "20 41 00 42 00 43 00 44 00 45 00 46 00 47 00 48 00"
                 " 49 00 4A 00 4B 00 4C 00 4D 00 4E 00 4F 00 50 00",
                 u"ABCDEFGHIJKLMNOP"},
        // Over 32: no text; the next slot is still read 33 bytes on.
        SlotCase{"W7_28_Over32_None", 7,
                 "28 58 00 58 00 58 00 58 00 58 00 58 00 58 00 58 00"
                 " 58 00 58 00 58 00 58 00 58 00 58 00 58 00 58 00",
                 std::nullopt},
        SlotCase{"W3_21_JustOver32_None", 3, "21 41 00", std::nullopt},
        SlotCase{"W16_FF_None", 16, "FF 41 00", std::nullopt},
        // The odd last byte stands alone; the 44 after it is outside the text.
        SlotCase{"W2_05_4100420043_ABC", 2, "05 41 00 42 00 43 44", u"ABC"},
        SlotCase{"W2_08_41000000_StopsAtZeroUnit", 2, "08 41 00 00 00 42 00 43 00", u"A"},
        SlotCase{"W9_04_00410042_ZeroLowBytes", 9, "04 00 41 00 42", u"\x4100\x4200"},
        SlotCase{"W4_08_4464CF503A67004E_Chinese", 4, "08 44 64 CF 50 3A 67 00 4E",
                 u"\u6444\u50CF\u673A\u4E00"},
        SlotCase{"W5_04_3CD8A5DF_SurrogatePair", 5, "04 3C D8 A5 DF", u"\xD83C\xDFA5"}),
    [](const testing::TestParamInfo<SlotCase>& info) { return std::string(info.param.name); });
// clang-format on

// A datagram that ends early reads as if the rest of a cleared receive buffer
// followed it.
TEST(ParseAllDataReply, ShortReplyReadsMissingBytesAsZero) {
    // 30 bytes end inside window 1's slot: 08 43 00 41 00 4D, then nothing.
    const std::vector<std::uint8_t> full = full_reply().bytes();
    // Bytes 0..29 include the scalars at 18..23 and, from byte 24, the length 8 with five of its
    // eight text bytes. The parser has to accept the missing three as zeros.
    const std::vector<std::uint8_t> short_reply(full.begin(), full.begin() + 30);

    AllDataReply expected = empty_texts();
    expected.window_count = 10;
    expected.resolution_code = 14;
    expected.umd_enable = 1;
    expected.audio_meter_enable = 1;
    expected.audio_source = 16;
    expected.resolution_enable = 1;
    expected.umd_text[0] = u"CAM";  // 4D stands alone, its high byte missing

    // Border, lock, sources and colours lie past the cut, so the expected value leaves them as
    // empty_texts() made them.
    EXPECT_EQ(parse(short_reply), expected);
}

// With 17 bytes the command at byte 16 is the last one present, which makes this the shortest
// reply that is accepted. The scalars then read as 0 and the length bytes as 0, which gives empty
// texts.
TEST(ParseAllDataReply, ShortReplyOfHeadAloneHasOnlyEmptyFields) {
    const std::vector<std::uint8_t> full = full_reply().bytes();
    EXPECT_EQ(parse({full.begin(), full.begin() + 17}), empty_texts());
}

// Every cut of the reply from the head to its end, against the same bytes in a
// cleared 1024-byte buffer.
TEST(ParseAllDataReply, EveryCutMatchesTheClearedReceiveBuffer) {
    const std::vector<std::uint8_t> full = full_reply().bytes();
    // Starts at 17 because a shorter reply is refused. The 653 lengths up to 669 include cuts
    // within a text unit and between a length byte and its text.
    for (std::size_t count = 17; count <= full.size(); ++count) {
        // 1024 is also the largest size the parser accepts, so the padded buffer itself can be
        // parsed as the reference.
        std::vector<std::uint8_t> buffer(1024, 0);
        std::copy_n(full.begin(), count, buffer.begin());
        const auto cut = parse({full.begin(), full.begin() + static_cast<std::ptrdiff_t>(count)});
        // Stops at the first bad length and prints it. Without this, two refused replies would
        // compare as equal and the next check would pass.
        ASSERT_TRUE(cut) << count;
        ASSERT_EQ(cut, parse(buffer)) << count;
    }
}

struct AcceptCase {
    const char* name;
    std::size_t count;
    std::uint8_t command;  // byte 16, where the buffer has one
    // Set to pass a null pointer with a count that would otherwise be accepted.
    bool null_bytes;
    bool accepted;
};

// Names the row by its count and command byte in failure output.
void PrintTo(const AcceptCase& c, std::ostream* os) {
    *os << c.name;
}

// The rows sit on both sides of each limit: 16 and 17 bytes at the lower end, 1024 and 1025 at the
// upper one.
class AllDataReplyAcceptance : public testing::TestWithParam<AcceptCase> {};

// The buffer is zero apart from byte 16: no sync, end, type or length to find.
TEST_P(AllDataReplyAcceptance, LooksAtByte16AndTheSizeOnly) {
    const AcceptCase& c = GetParam();
    std::vector<std::uint8_t> bytes(c.count, 0);
    // A buffer of 16 bytes or fewer has no byte 16 to set, and those rows expect a refusal for
    // that reason.
    if (c.count > 16) {
        bytes[16] = c.command;
    }
    // A read of byte 16 before the size check would leave this block in the rows with 0 or 16
    // bytes.
    const auto block = exact_copy(bytes, c.count);
    const std::uint8_t* data = c.null_bytes ? nullptr : block.get();
    // The quick check and the full parser must give the same answer, so a caller can use the first
    // to decide whether to call the second.
    EXPECT_EQ(is_all_data_reply(data, c.count), c.accepted);
    EXPECT_EQ(parse_all_data_reply(data, c.count).has_value(), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AllDataReplyAcceptance,
    testing::Values(AcceptCase{"Count669_32", 669, 0x32, false, true},
                    AcceptCase{"Count17_32", 17, 0x32, false, true},
                    AcceptCase{"Count1024_32", 1024, 0x32, false, true},
                    AcceptCase{"Count1025_32_TooBig", 1025, 0x32, false, false},
                    AcceptCase{"Count669_33_OtherCommand", 669, 0x33, false, false},
                    AcceptCase{"Count669_FF_Discovery", 669, 0xFF, false, false},
                    AcceptCase{"Count16_NoByte16", 16, 0x32, false, false},
                    AcceptCase{"Count0", 0, 0x32, false, false},
                    AcceptCase{"Count669_Null", 669, 0x32, true, false}),
    [](const testing::TestParamInfo<AcceptCase>& info) { return std::string(info.param.name); });

}  // namespace

// Declared before the tests and outside the unnamed namespace, so that GoogleTest finds it by the
// type's own namespace when it prints a reply. The int{} conversions are needed because a stream
// would write a std::uint8_t as a character.
void PrintTo(const AllDataReply& r, std::ostream* os) {
    // Copies the fixed array into a vector, the form in which the byte lists are given to to_hex.
    const auto row = [](const WindowBytes& b) {
        return to_hex(std::vector<std::uint8_t>(b.begin(), b.end()));
    };
    *os << "{count " << int{r.window_count} << ", res " << int{r.resolution_code} << ", umd "
        << int{r.umd_enable} << ", meter " << int{r.audio_meter_enable} << ", audio "
        << int{r.audio_source} << ", res on " << int{r.resolution_enable} << ", border "
        << int{r.border_enable} << ", lock " << int{r.lock_state} << "\n texts";
    // Goes through units() so that a window without a text prints as none and an empty one as u"".
    for (const auto& t : r.umd_text) {
        *os << ' ' << units(t);
    }
    *os << "\n sources " << row(r.window_source) << "\n umd text " << row(r.umd_text_color)
        << "\n umd back " << row(r.umd_back_color) << "\n res text " << row(r.resolution_text_color)
        << "\n res back " << row(r.resolution_back_color) << "}";
}

}  // namespace kv
