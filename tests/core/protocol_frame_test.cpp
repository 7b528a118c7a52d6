/*
 * Pins down the byte layout of protocol frames in both directions. The building tests check that a
 * frame is a 17-byte head, the data, a 16-bit sum and an end byte, with its own total length in
 * the head. The finding tests join such frames with stray, cut or false bytes and check which
 * complete reply find_frame reports and where. Building comes first because the finder's tests use
 * build_frame for their input. A last test feeds the finder random buffers to check its bounds.
 */
#include <gtest/gtest.h>

#include <random>

#include "protocol/commands.h"
#include "protocol/frame.h"
#include "support/hex.h"

namespace kv {
namespace {

using test::from_hex;
using test::to_hex;

struct BuildCase {
    // Becomes part of the test's name through the generator below, so it must be unique and
    // consist of letters, digits and underscores.
    const char* name;
    // Head bytes in the order in which build_frame takes them. They land at bytes 4, 5, 6 and 16
    // of the frame, with nine zero bytes between link and command.
    std::uint8_t type, number, link, command;
    std::vector<std::uint8_t> data;
    const char* expected;
};

class BuildFrame : public testing::TestWithParam<BuildCase> {};

TEST_P(BuildFrame, EncodesHeadDataChecksumAndEnd) {
    const BuildCase& c = GetParam();
    const Bytes f = build_frame(c.type, c.number, c.link, c.command, c.data.data(), c.data.size());
    // Passing the expected text through from_hex and to_hex gives both sides the same spacing, and
    // a mismatch is printed as readable hex.
    EXPECT_EQ(to_hex(f), to_hex(from_hex(c.expected)));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, BuildFrame,
    testing::Values(
        BuildCase{"A56C1400_81FF01_FF_A503AE", 0x81, 0xFF, 1, 0xFF, {},
                  "A5 6C 14 00 81 FF 01 00 00 00 00 00 00 00 00 00 FF A5 03 AE"},
        BuildCase{"A56C1400_81FF00_FF_A403AE", 0x81, 0xFF, 0, 0xFF, {},
                  "A5 6C 14 00 81 FF 00 00 00 00 00 00 00 00 00 00 FF A4 03 AE"},
        // 21 bytes: 18 summed (0xA5+0x6C+0x15+0xA1+0x02+0x01+0x33+0x04 = 0x0201)
        BuildCase{"A56C1500_A10201_33_04_0102AE", 0xA1, 0x02, 1, 0x33, {0x04},
                  "A5 6C 15 00 A1 02 01 00 00 00 00 00 00 00 00 00 33 04 01 02 AE"},
        // 22 bytes: 19 summed (0xA5+0x6C+0x16+0xA1+0x02+0x00+0x34+0x05+0x03 = 0x0206)
        BuildCase{"A56C1600_A10200_34_0503_0602AE", 0xA1, 0x02, 0, 0x34, {0x05, 0x03},
                  "A5 6C 16 00 A1 02 00 00 00 00 00 00 00 00 00 00 34 05 03 06 02 AE"}),
    [](const testing::TestParamInfo<BuildCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(FrameSum, CountsOnlyTheGivenBytesAndWraps) {
    const std::vector<std::uint8_t> ff(300, 0xFF);  // 300 x 255 = 76500 = 0x12AD4
    EXPECT_EQ(frame_sum(ff.data(), ff.size()), 0x2AD4);
    const auto bytes = from_hex("01 02 03 04");
    // The count and not the buffer's size sets the limit: 1 + 2 + 3 = 6, with the fourth byte left
    // out.
    EXPECT_EQ(frame_sum(bytes.data(), 3), 6);
    EXPECT_EQ(frame_sum(bytes.data(), 0), 0);
}

TEST(FrameSum, SumsEverythingBeforeTheChecksumWhateverTheLength) {
    for (std::size_t data_count : {0u, 1u, 2u, 12u, 40u}) {
        std::vector<std::uint8_t> data(data_count, 0x7F);
        // With a count of 0 the vector's data pointer may be null, so the builder must not read
        // through it.
        const Bytes f = build_frame(0x82, 0x01, 1, 0x1E, data.data(), data.size());
        ASSERT_EQ(f.size(), 20 + data_count);
        // The length is stored low byte first and covers the whole frame: 40 data bytes give 60,
        // which is 3C 00.
        EXPECT_EQ(f[2] + 256 * f[3], static_cast<int>(f.size()));
        // The last three bytes are the two of the sum and the end byte; the sum covers what comes
        // before them, including the length.
        const std::uint16_t sum = frame_sum(f.data(), f.size() - 3);
        EXPECT_EQ(f[f.size() - 3], sum & 0xFF) << data_count;
        EXPECT_EQ(f[f.size() - 2], sum >> 8) << data_count;
        EXPECT_EQ(f.back(), 0xAE);
    }
}

TEST(SetIpFrame, CarriesAddressMaskGatewayOverTheNetwork) {
    std::array<std::uint8_t, 32> out{};
    // A filler other than zero, so a reserved head byte that the builder forgot to clear would
    // show up in the comparison.
    out.fill(0xEE);
    const IpSettings settings = {192, 168, 1, 10, 255, 255, 255, 0, 192, 168, 1, 1};
    // 20 bytes of framing plus 12 of settings: address, mask and gateway at four bytes each.
    ASSERT_EQ(build_set_ip_frame(out, settings, 0x82, 0x03), 32u);
    const std::vector<std::uint8_t> f(out.begin(), out.end());
    const auto head = from_hex("A5 6C 20 00 82 03 01 00 00 00 00 00 00 00 00 00 05");
    EXPECT_EQ(to_hex({f.begin(), f.begin() + 17}), to_hex(head));
    EXPECT_EQ(to_hex({f.begin() + 17, f.begin() + 29}), "C0 A8 01 0A FF FF FF 00 C0 A8 01 01");
    // 17 head bytes and 12 data bytes are summed, which puts the checksum at 29 and 30 and the end
    // byte at 31.
    const std::uint16_t sum = frame_sum(f.data(), 29);
    EXPECT_EQ(f[29], sum & 0xFF);
    EXPECT_EQ(f[30], sum >> 8);
    EXPECT_EQ(f[31], 0xAE);
}

// This is a quick look at the first two bytes and the last one. Neither length nor checksum is
// examined, so the three bytes A5 6C AE pass. Empty and one-byte input has to be refused before
// those positions are read.
TEST(FrameDatagram, AcceptsOnlySyncAndEndBytes) {
    struct Row {
        const char* hex;
        bool accepted;
    };
    for (const Row& row : {Row{"A5 6C AE", true}, Row{"A5 6C 00 AE", true}, Row{"", false},
                           Row{"A5", false}, Row{"AE", false}, Row{"A5 6C 00 AF", false},
                           Row{"A4 6C 00 AE", false}, Row{"A5 6D 00 AE", false}}) {
        const auto bytes = from_hex(row.hex);
        EXPECT_EQ(is_frame_datagram(bytes.data(), bytes.size()), row.accepted) << row.hex;
    }
}

// ---- the frame finder ----

Bytes reply(std::uint8_t type, std::uint8_t command, std::size_t data_count,
            std::uint8_t fill = 0) {
    // The result is 20 + data_count bytes long; the positions and lengths expected below are
    // derived from that.
    std::vector<std::uint8_t> data(data_count, fill);
    return build_frame(type, 0x01, 0, command, data.data(), data.size());
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(FindFrame, ReportsDiscoveryAndGetAllDataReplies) {
    for (std::uint8_t command : {command::kDiscovery, command::kGetAllData}) {
        // Two stray bytes put the reply at position 2, and 5 data bytes make it 25 long.
        const Bytes f = concat({from_hex("00 11"), reply(0xA1, command, 5)});
        std::uint8_t type = 0;
        const auto found = find_frame(f.data(), f.size(), type);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->position, 2u);
        EXPECT_EQ(found->length, 25u);
        EXPECT_EQ(found->command, command);
        EXPECT_EQ(found->device_type, 0xA1);
        EXPECT_EQ(type, 0xA1);
    }
}

TEST(FindFrame, SkipsAFrameWithAnotherCommandAndReportsTheNext) {
    // The read-back reply takes 20 + 9 = 29 bytes, so the wanted frame starts at 29. The type
    // reported is that of the found frame, not of the one passed over.
    const Bytes f = concat({reply(0x82, command::kRouteReadBack, 9), reply(0xA1, 0xFF, 4)});
    std::uint8_t type = 0;
    const auto found = find_frame(f.data(), f.size(), type);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->position, 29u);
    EXPECT_EQ(type, 0xA1);
}

TEST(FindFrame, OnlyOtherCommandsIsNothingButTheTypeIsSeen) {
    const Bytes f = reply(0x82, command::kRouteReadBack, 9);
    std::uint8_t type = 0;
    EXPECT_FALSE(find_frame(f.data(), f.size(), type));
    // The type is an output of its own: it is set from a frame whose command is not wanted, even
    // though no frame is returned.
    EXPECT_EQ(type, 0x82);
}

TEST(FindFrame, WaitsForA669ByteReplyUntilEveryByteIsIn) {
    // 649 data bytes make 669 = 0x029D, a length that needs both of its bytes. A finder that used
    // the low byte alone would take it for 157.
    const Bytes full = reply(0xA1, command::kGetAllData, 649);
    ASSERT_EQ(full[2], 0x9D);
    ASSERT_EQ(full[3], 0x02);
    std::uint8_t type = 0;
    // The cuts fall inside the head, right after it, at two places in the data and one byte short
    // of the end.
    for (std::size_t have : {5u, 17u, 256u, 512u, 668u}) {
        EXPECT_FALSE(find_frame(full.data(), have, type)) << have;
    }
    const auto found = find_frame(full.data(), full.size(), type);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->length, 669u);
}

// A stray A5 before a good reply must not hide it.
TEST(FindFrame, FindsTheReplyAfterAStrayA5) {
    const Bytes f = concat({from_hex("A5"), reply(0xA1, 0xFF, 6)});
    std::uint8_t type = 0;
    const auto found = find_frame(f.data(), f.size(), type);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->position, 1u);
}

// After a head that turns out not to be a frame, the scan resumes at the next
// byte, so a reply that starts inside the failed candidate is found.
TEST(FindFrame, ResumesAtTheNextByteAfterAFailedCandidate) {
    const Bytes good = reply(0xA1, 0xFF, 3);
    // The buffer holds 4 + 23 = 27 bytes, fewer than the 48 claimed. The finder must go on past
    // this unfinished candidate instead of waiting for it, or the good reply would stay hidden.
    const Bytes f = concat({from_hex("A5 6C 30 00"), good});  // claims 48 bytes, no AE there
    std::uint8_t type = 0;
    const auto found = find_frame(f.data(), f.size(), type);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->position, 4u);
}

TEST(FindFrame, DeclaredLengthsThatCannotHoldAFrameAreNotFrames) {
    // Lengths 0..19: none may be read as a frame, whatever follows.
    for (int declared = 0; declared < 20; ++declared) {
        Bytes f = from_hex("A5 6C 00 00 A1 01 00 00 00 00 00 00 00 00 00 00 FF 00 00 AE");
        f[2] = static_cast<std::uint8_t>(declared);
        // Places an end byte where the declared length says the frame stops; for 10 that is f[9].
        // Looking for that byte is therefore not enough, and the minimum length has to be checked
        // as well. A length of 0 has no last byte and would index before the buffer.
        if (declared > 0)
            f[declared - 1] = 0xAE;
        std::uint8_t type = 0;
        EXPECT_FALSE(find_frame(f.data(), f.size(), type)) << declared;
    }
}

TEST(FindFrame, DeclaredLengthPastTheBufferIsStillArriving) {
    Bytes f = reply(0xA1, 0xFF, 0);
    // Claims 65535 bytes while 20 are there. The claimed end has to be compared with the buffer's
    // size before the byte at that place is read.
    f[2] = 0xFF;
    f[3] = 0xFF;
    std::uint8_t type = 0;
    EXPECT_FALSE(find_frame(f.data(), f.size(), type));
}

TEST(FindFrame, StartOffsetSkipsEarlierFrames) {
    const Bytes first = reply(0xA1, 0xFF, 2);
    const Bytes f = concat({first, reply(0xA1, 0x32, 2)});
    std::uint8_t type = 0;
    // The last argument is where the scan begins. Starting at the end or beyond it must find
    // nothing; an unsigned size minus such a start would wrap to a huge remainder.
    const auto found = find_frame(f.data(), f.size(), type, first.size());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->command, 0x32);
    EXPECT_FALSE(find_frame(f.data(), f.size(), type, f.size()));
    EXPECT_FALSE(find_frame(f.data(), f.size(), type, f.size() + 10));
}

TEST(FindFrame, TruncatedHeadsAtTheEndOfTheBuffer) {
    // Heads that break off before the length or soon after it, the last one beginning at offset 1.
    // Fields that have not arrived must not be read.
    for (const char* hex : {"A5", "A5 6C", "A5 6C 14", "A5 6C 14 00", "00 A5 6C 14 00 A1"}) {
        const auto f = from_hex(hex);
        std::uint8_t type = 0x55;
        EXPECT_FALSE(find_frame(f.data(), f.size(), type)) << hex;
    }
}

// Random bytes, with heads sprinkled in, under the sanitizers: never a read
// outside the buffer, and anything reported is a complete wanted frame.
TEST(FindFrame, RandomBytesNeverReadOutsideTheBuffer) {
    // A fixed seed gives the same sequence on each run, so a failing round can be repeated.
    std::mt19937 random(20261216);
    for (int round = 0; round < 3000; ++round) {
        const std::size_t size = random() % 200;
        // A heap block of the exact size lets the address sanitizer catch a read one byte past the
        // end, which spare capacity in a vector could hide.
        auto buffer = std::make_unique<std::uint8_t[]>(size == 0 ? 1 : size);
        for (std::size_t i = 0; i < size; ++i) {
            // Three picks in eight give a sync or end byte, and a fourth gives a value below 40
            // that can serve as a short length. Evenly random bytes would hardly ever form a head,
            // and the deeper checks would go unused.
            const unsigned pick = random() % 8;
            buffer[i] = pick == 0   ? 0xA5
                        : pick == 1 ? 0x6C
                        : pick == 2 ? 0xAE
                                    : static_cast<std::uint8_t>(random() % (pick == 3 ? 40 : 256));
        }
        std::uint8_t type = 0;
        const auto found = find_frame(buffer.get(), size, type);
        if (found) {
            ASSERT_GE(found->length, 20u);
            ASSERT_LE(found->position + found->length, size);
            EXPECT_EQ(buffer[found->position + found->length - 1], 0xAE);
            EXPECT_TRUE(found->command == 0xFF || found->command == 0x32);
        }
    }
}

}  // namespace
}  // namespace kv
