/*
 * Pins the wire format against hex written out by hand: the bytes the builders produce, the fault
 * text frame_fault gives, the fields decode_frame reads, and the arithmetic of wire_sum. A frame
 * here is A5 6C, a two-byte length, three header bytes, nine zeros, a command byte, the payload, a
 * two-byte sum and AE. Length and sum go low byte first, and the sum covers everything before it.
 * The first three groups are tables whose rows each run as their own test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sim/frame_rules.h"
#include "sim/matrix_device.h"
#include "sim/multiviewer_device.h"
#include "sim/wire_frame.h"
#include "support/hex.h"

namespace kv::sim {
namespace {

using kv::test::from_hex;
using kv::test::to_hex;

// ---- what the simulator sends, byte for byte -------------------------------

struct SentCase {
    // Also becomes the test's name in the suite, so it must be unique within its table and use
    // only letters, digits and underscores.
    const char* name;
    // Called inside the test, not while the table is set up, so a failure in a builder is reported
    // under its row.
    std::function<Bytes()> build;
    // Size of the whole frame, 20 bytes plus the payload: nine payload bytes give 29, which is 1D
    // 00 on the wire.
    std::size_t length;
    const char* head;  // the frame's first bytes
    const char* tail;  // and its last ones; the sum in them covers every byte

    // googletest finds this by argument type and shows the row's name; without it a failure would
    // dump the struct's raw bytes.
    friend void PrintTo(const SentCase& c, std::ostream* out) { *out << c.name; }
};

// Holds no state; it only ties the table's row type to the test body.
class SimSends : public testing::TestWithParam<SentCase> {};

TEST_P(SimSends, TheseBytes) {
    const SentCase& c = GetParam();
    const Bytes f = c.build();
    const Bytes head = from_hex(c.head);
    const Bytes tail = from_hex(c.tail);
    ASSERT_EQ(f.size(), c.length);
    // Keeps head and tail from overlapping and the slices below within the frame. Short frames are
    // listed in full, 17 + 3 = 20 bytes. A 669-byte reply with 17 bytes in its head leaves 649
    // that are checked only through the sum.
    ASSERT_GE(f.size(), head.size() + tail.size());
    EXPECT_EQ(to_hex(Bytes(f.begin(), f.begin() + static_cast<std::ptrdiff_t>(head.size()))),
              to_hex(head));
    EXPECT_EQ(to_hex(Bytes(f.end() - static_cast<std::ptrdiff_t>(tail.size()), f.end())),
              to_hex(tail));
}

// Every setting that goes into the route reply differs from the default unit, whose row shows
// number 1 and routes 1 to 8.
MatrixDevice switcher_7() {
    MatrixDevice m;
    m.number = 7;
    // Unsorted and with repeats, so a reply that reordered the routes would not match. They add up
    // to 28, and with the 522 of the other bytes the sum is 550 = 0x0226, sent as 26 02.
    m.routes = {3, 3, 1, 8, 2, 2, 5, 4};
    return m;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, SimSends,
    testing::Values(
        SentCase{"A56C1400_81FF01_FF_A503AE",
                 [] { return encode_frame({0x81, 0xFF, 1, 0xFF, {}}); }, 20,
                 "A5 6C 14 00 81 FF 01 00 00 00 00 00 00 00 00 00 FF", "A5 03 AE"},
        SentCase{"A56C1500_A10201_33_09_0602AE",
                 [] { return encode_frame({0xA1, 0x02, 1, 0x33, {0x09}}); }, 21,
                 "A5 6C 15 00 A1 02 01 00 00 00 00 00 00 00 00 00 33 09", "06 02 AE"},
        // A5+6C+1A+82+03+01+FF+41+42+2D+2D = 0x038D
        SentCase{"A56C1A00_820301_FF_00414220_2D002D_8D03AE",
                 [] { return build_discovery_reply(0x82, 3, {'A', 'B'}, Link::network); }, 26,
                 "A5 6C 1A 00 82 03 01 00 00 00 00 00 00 00 00 00 FF 00 41 42 2D 00 2D",
                 "8D 03 AE"},
        SentCase{"A56C2100_A10100_FF_00_MULTIVIEW_2D002D_F305AE",
                 [] {
                     // The payload is a zero, these nine letters and 2D 00 2D, 13 bytes in all, so
                     // the length is 33 = 0x21. The serial link puts 0 in the third header byte,
                     // where the network link puts 1.
                     return build_discovery_reply(0xA1, 1, {'M', 'U', 'L', 'T', 'I', 'V', 'I', 'E',
                                                            'W'}, Link::serial);
                 }, 33,
                 "A5 6C 21 00 A1 01 00 00 00 00 00 00 00 00 00 00 FF 00 "
                 "4D 55 4C 54 49 56 49 45 57 2D 00 2D", "F3 05 AE"},
        SentCase{"A56C1D00_820701_52_0003030108020205_2602AE",
                 [] { return build_route_reply(switcher_7(), Link::network); }, 29,
                 "A5 6C 1D 00 82 07 01 00 00 00 00 00 00 00 00 00 52 00 03 03 01 08 02 02 05 04",
                 "26 02 AE"},
        SentCase{"A56C1D00_820100_52_0001020304050607_08_2702AE",
                 [] { return build_route_reply(MatrixDevice{}, Link::serial); }, 29,
                 "A5 6C 1D 00 82 01 00 00 00 00 00 00 00 00 00 00 52 00 01 02 03 04 05 06 07 08",
                 "27 02 AE"},
        // A factory unit: 16 windows, 1080p60, UMD on, meter on, audio 1, resolution
        // text off, then window 1's slot: 10 bytes, "SDI 1".
        SentCase{"A56C9D02_A10101_32_00100701010100_4F19AE",
                 [] { return build_all_data_reply(MultiviewerDevice{}, Link::network); }, 669,
                 "A5 6C 9D 02 A1 01 01 00 00 00 00 00 00 00 00 00 32 00 10 07 01 01 01 00 "
                 "0A 53 00 44 00 49 00 20 00 31 00", "4F 19 AE"},
        SentCase{"A56C9D02_A10100_32_4E19AE",
                 [] { return build_all_data_reply(MultiviewerDevice{}, Link::serial); }, 669,
                 "A5 6C 9D 02 A1 01 00 00 00 00 00 00 00 00 00 00 32", "4E 19 AE"}),
    [](const testing::TestParamInfo<SentCase>& info) { return std::string(info.param.name); });
// clang-format on

// ---- what the simulator makes of a frame -----------------------------------

struct JudgedCase {
    const char* name;
    const char* hex;
    // Compared word for word, so a change of wording in frame_fault has to be made here too. Sums
    // are written high byte first: A6 03 on the wire reads 03A6.
    const char* fault;  // nullptr: the frame is sound

    friend void PrintTo(const JudgedCase& c, std::ostream* out) { *out << c.name; }
};

class SimJudges : public testing::TestWithParam<JudgedCase> {};

TEST_P(SimJudges, SoundOrSaysWhy) {
    const JudgedCase& c = GetParam();
    // Only one fault is reported, and the rows fix which comes first. The row without its end byte
    // declares 21 bytes and has 20, and must be called a wrong length, not a missing end. The
    // 19-byte row declares 19 and is still too short, as 20 is the least a frame can have.
    const std::optional<std::string> fault = frame_fault(from_hex(c.hex));
    // A sound row needs its own branch, because a std::string cannot be built from nullptr.
    if (c.fault == nullptr) {
        EXPECT_EQ(fault, std::nullopt);
    } else {
        // Wrapping the expected text lets a frame wrongly judged sound fail the comparison, with
        // no need to dereference an empty result.
        EXPECT_EQ(fault, std::optional<std::string>(c.fault));
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, SimJudges,
    testing::Values(
        JudgedCase{"A56C1400_81FF01_FF_A503AE_Sound",
                   "A5 6C 14 00 81 FF 01 00 00 00 00 00 00 00 00 00 FF A5 03 AE", nullptr},
        JudgedCase{"A56C1D00_820701_52_0003030108020205_2602AE_Sound",
                   "A5 6C 1D 00 82 07 01 00 00 00 00 00 00 00 00 00 52 00 03 03 01 08 02 02 05 04 "
                   "26 02 AE", nullptr},
        JudgedCase{"A56C1400_81FF01_FF_A603AE_WrongSumLowByte",
                   "A5 6C 14 00 81 FF 01 00 00 00 00 00 00 00 00 00 FF A6 03 AE",
                   "bad checksum 03A6, expected 03A5"},
        JudgedCase{"A56C1400_81FF01_FF_A504AE_WrongSumHighByte",
                   "A5 6C 14 00 81 FF 01 00 00 00 00 00 00 00 00 00 FF A5 04 AE",
                   "bad checksum 04A5, expected 03A5"},
        // A route changed on the way: the stated sum no longer holds.
        JudgedCase{"A56C1D00_820701_52_0004030108020205_2602AE_WrongSum",
                   "A5 6C 1D 00 82 07 01 00 00 00 00 00 00 00 00 00 52 00 04 03 01 08 02 02 05 04 "
                   "26 02 AE", "bad checksum 0226, expected 0227"},
        JudgedCase{"A56C1500_81FF01_FF_A603AE_LengthOneMore",
                   "A5 6C 15 00 81 FF 01 00 00 00 00 00 00 00 00 00 FF A6 03 AE",
                   "declared length 21, 20 bytes came"},
        JudgedCase{"A56C1401_81FF01_FF_A604AE_LengthHighByte",
                   "A5 6C 14 01 81 FF 01 00 00 00 00 00 00 00 00 00 FF A6 04 AE",
                   "declared length 276, 20 bytes came"},
        JudgedCase{"A56C1500_A10201_33_09_0602_WithoutEnd",
                   "A5 6C 15 00 A1 02 01 00 00 00 00 00 00 00 00 00 33 09 06 02",
                   "declared length 21, 20 bytes came"},
        JudgedCase{"A56C1400_81FF01_FF_A503AF_WrongEnd",
                   "A5 6C 14 00 81 FF 01 00 00 00 00 00 00 00 00 00 FF A5 03 AF", "no end byte"},
        JudgedCase{"A56C1300_81FF01_FFA503AE_TooShort",
                   "A5 6C 13 00 81 FF 01 00 00 00 00 00 00 00 00 FF A5 03 AE", "too short: 19 bytes"},
        JudgedCase{"Empty", "", "too short: 0 bytes"}),
    [](const testing::TestParamInfo<JudgedCase>& info) { return std::string(info.param.name); });
// clang-format on

struct ReadCase {
    const char* name;
    const char* hex;
    // Empty when decode_frame must refuse the frame. The sum, length and end byte are not among
    // the fields, as they can be worked out from the rest.
    std::optional<WireFrame> fields;

    friend void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }
};

class SimReads : public testing::TestWithParam<ReadCase> {};

TEST_P(SimReads, TheFieldsOfASoundFrameOnly) {
    // One comparison covers both outcomes. The row stating 0207 where its bytes add up to 0206
    // must give nothing, and so must the one declaring 22 bytes with 21 present.
    EXPECT_EQ(decode_frame(from_hex(GetParam().hex)), GetParam().fields);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, SimReads,
    testing::Values(
        ReadCase{"A56C1400_81FF00_FF_A403AE",
                 "A5 6C 14 00 81 FF 00 00 00 00 00 00 00 00 00 00 FF A4 03 AE",
                 WireFrame{0x81, 0xFF, 0, 0xFF, {}}},
        ReadCase{"A56C1600_A10200_34_0503_0602AE",
                 "A5 6C 16 00 A1 02 00 00 00 00 00 00 00 00 00 00 34 05 03 06 02 AE",
                 WireFrame{0xA1, 0x02, 0, 0x34, {0x05, 0x03}}},
        ReadCase{"A56C1D00_820701_52_0003030108020205_2602AE",
                 "A5 6C 1D 00 82 07 01 00 00 00 00 00 00 00 00 00 52 00 03 03 01 08 02 02 05 04 "
                 "26 02 AE",
                 WireFrame{0x82, 0x07, 1, 0x52, {0x00, 3, 3, 1, 8, 2, 2, 5, 4}}},
        ReadCase{"A56C1600_A10200_34_0503_0702AE_WrongSum",
                 "A5 6C 16 00 A1 02 00 00 00 00 00 00 00 00 00 00 34 05 03 07 02 AE",
                 std::nullopt},
        ReadCase{"A56C1600_A10200_34_05_0602AE_Short",
                 "A5 6C 16 00 A1 02 00 00 00 00 00 00 00 00 00 00 34 05 06 02 AE", std::nullopt}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(SimWireSum, CountsOnlyTheGivenBytesAndWrapsAt65536) {
    // Parentheses make this 300 copies of FF; braces would make a list of two values.
    const Bytes ff(300, 0xFF);  // 300 x 255 = 76500 = 0x12AD4
    // 76500 - 65536 = 10964 = 0x2AD4, the low 16 bits.
    EXPECT_EQ(wire_sum(ff.data(), ff.size()), 0x2AD4);
    const Bytes bytes = from_hex("01 02 03 04");
    // 1 + 2 + 3 = 6; the fourth byte lies outside the given size and must not count.
    EXPECT_EQ(wire_sum(bytes.data(), 3), 6);
    EXPECT_EQ(wire_sum(bytes.data(), 0), 0);
}

// A frame long enough for its sum to wrap is still sound, and its length takes
// both bytes.
TEST(SimWireSum, ALongFrameWrapsItsSumAndStaysSound) {
    // 649 payload bytes and the fixed 20 make 669 = 0x029D, the same length as the multiviewer's
    // full reply.
    const WireFrame fields{0xA1, 0x01, 1, 0x32, Bytes(649, 0xFF)};
    const Bytes f = encode_frame(fields);
    // Stops the test on a wrong size, before the slices of the first four and last three bytes are
    // taken.
    ASSERT_EQ(f.size(), 669u);
    EXPECT_EQ(to_hex(Bytes(f.begin(), f.begin() + 4)), "A5 6C 9D 02");
    // 649 x FF = 0x28677, and the head A5+6C+9D+02+A1+01+01+32 = 0x0285: 0x288FC.
    EXPECT_EQ(to_hex(Bytes(f.end() - 3, f.end())), "FC 88 AE");
    // The checking side has to wrap the sum just as the encoder does, or it would reject this
    // frame.
    EXPECT_EQ(frame_fault(f), std::nullopt);
    // Closes the round trip: the long payload must come back with every field unchanged.
    EXPECT_EQ(decode_frame(f), fields);
}

}  // namespace
}  // namespace kv::sim
