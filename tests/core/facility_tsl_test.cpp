/*
 * Tests the reading and writing of TSL display packets. parse_v5 and parse_v31 return either a
 * packet or a Refusal naming the reason, and build_v5 produces bytes that parse_v5 reads back
 * unchanged. Over TCP a packet is wrapped: FE 02 marks its start and an FE inside it is sent
 * twice, so take_tcp_packets can find the next packet after damage. Its TcpStream holds the
 * partial packet between reads and counts dropped bytes, so the pieces of a connection must pass
 * through the same one in order.
 */
#include <gtest/gtest.h>

#include "support/hex.h"
#include "tsl_umd/tsl_packet.h"

namespace kv::tsl {
namespace {

using test::from_hex;
using test::to_hex;

V5Packet parsed_v5(const std::vector<std::uint8_t>& bytes) {
    const V5Result result = parse_v5(bytes.data(), bytes.size());
    // The refusal name is streamed only when the check fails; on success std::get<Refusal> would
    // throw. A failure is recorded without stopping, so an empty packet is returned.
    EXPECT_TRUE(std::holds_alternative<V5Packet>(result))
        << refusal_name(std::get<Refusal>(result)) << " for " << to_hex(bytes);
    return std::holds_alternative<V5Packet>(result) ? std::get<V5Packet>(result) : V5Packet{};
}

// Screen 0, index 3, right tally red, text tally green, brightness 3, "CAM 1".
constexpr const char* kCam1 = "0f 00 00 00 00 00 03 00 c9 00 05 00 43 41 4d 20 31";

TEST(TslV5, ReadsTheReferencePacket) {
    // 0f is 15, the number of bytes after the two count bytes. Control byte c9 is 11 00 10 01 in
    // bits: brightness 3, left tally off, text tally green, right tally red, from the top down.
    const V5Packet packet = parsed_v5(from_hex(kCam1));
    EXPECT_EQ(packet.screen, 0);
    ASSERT_EQ(packet.messages.size(), 1u);
    const DisplayMessage& m = packet.messages[0];
    EXPECT_EQ(m.index, 3);
    EXPECT_EQ(m.right, Tally::Red);
    EXPECT_EQ(m.text_tally, Tally::Green);
    EXPECT_EQ(m.left, Tally::Off);
    EXPECT_EQ(m.brightness, 3);
    EXPECT_EQ(m.text, u"CAM 1");
}

TEST(TslV5, BuildingTheReferenceMessageGivesItsBytes) {
    V5Packet packet;
    packet.messages.push_back({3, Tally::Red, Tally::Green, Tally::Off, 3, u"CAM 1"});
    EXPECT_EQ(to_hex(build_v5(packet, /*utf16=*/false)), to_hex(from_hex(kCam1)));
}

TEST(TslV5, ReadsUtf16TextsAndSeveralMessagesToAllScreens) {
    V5Packet sent;
    sent.screen = kAll;
    sent.messages.push_back({0, Tally::Off, Tally::Amber, Tally::Red, 1, u"演播室 1"});
    sent.messages.push_back({kAll, Tally::Green, Tally::Off, Tally::Off, 2, u""});
    sent.messages.push_back({15, Tally::Off, Tally::Off, Tally::Off, 0, u"\U0001F3A5 CAM"});
    const auto bytes = build_v5(sent, /*utf16=*/true);
    EXPECT_EQ(bytes[3], 0x01) << "the UTF-16 flag";
    EXPECT_EQ(parsed_v5(bytes), sent);
}

TEST(TslV5, AnAsciiTextThatIsValidUtf8IsReadAsUtf8AndOtherBytesAsQuestionMarks) {
    // As controllers that send UTF-8 without the flag do: "演 1".
    EXPECT_EQ(
        parsed_v5(from_hex("0f 00 00 00 00 00 00 00 c0 00 05 00 e6 bc 94 20 31")).messages[0].text,
        u"演 1");
    // e9 opens a three-byte UTF-8 sequence but 42 cannot continue it, so the text is not UTF-8 and
    // is read byte by byte: 41 and 42 stay, e9 becomes a question mark.
    EXPECT_EQ(parsed_v5(from_hex("0d 00 00 00 00 00 00 00 c0 00 03 00 41 e9 42")).messages[0].text,
              u"A?B");
}

TEST(TslV5, AnAsciiPacketWithNoMessageIsWellFormedAndAsksNothing) {
    EXPECT_TRUE(parsed_v5(from_hex("04 00 00 00 01 00")).messages.empty());
}

// One malformed packet and the reason expected for it, such as a count of 16 or 14 where 15 bytes
// follow, a text length of 6 with 5 bytes left, or a UTF-16 text of 3 bytes. The name also becomes
// the test's suffix.
struct BadCase {
    const char* name;
    const char* hex;
    Refusal refusal;
};

class TslV5Refuses : public testing::TestWithParam<BadCase> {};

TEST_P(TslV5Refuses, ThePacketForItsReason) {
    const auto bytes = from_hex(GetParam().hex);
    const V5Result result = parse_v5(bytes.data(), bytes.size());
    ASSERT_TRUE(std::holds_alternative<Refusal>(result));
    EXPECT_STREQ(refusal_name(std::get<Refusal>(result)), refusal_name(GetParam().refusal));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, TslV5Refuses, testing::Values(
    BadCase{"Empty", "", Refusal::Short},
    BadCase{"HeaderCut", "04 00 00 00 00", Refusal::Short},
    BadCase{"CountTooBig", "10 00 00 00 00 00 03 00 c9 00 05 00 43 41 4d 20 31", Refusal::ByteCountWrong},
    BadCase{"CountTooSmall", "0e 00 00 00 00 00 03 00 c9 00 05 00 43 41 4d 20 31", Refusal::ByteCountWrong},
    BadCase{"Version1", "0f 00 01 00 00 00 03 00 c9 00 05 00 43 41 4d 20 31", Refusal::OtherVersion},
    BadCase{"ScreenControl", "06 00 00 02 00 00 00 00", Refusal::ScreenControl},
    BadCase{"DisplayControl", "0a 00 00 00 00 00 03 00 00 80 00 00", Refusal::DisplayControl},
    BadCase{"MessageHeadCut", "08 00 00 00 00 00 03 00 c9 00", Refusal::Short},
    BadCase{"LengthPastTheEnd", "0f 00 00 00 00 00 03 00 c9 00 06 00 43 41 4d 20 31", Refusal::TextOverrun},
    BadCase{"OddUtf16", "0d 00 00 01 00 00 03 00 c9 00 03 00 43 00 41", Refusal::OddUtf16}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(TslV5, APacketOver2048BytesIsOversize) {
    std::vector<std::uint8_t> bytes(2049, 0x20);
    // 0x07FF is 2047, exactly the bytes that follow the count, so the count is right and the size
    // alone is at fault: 2049 bytes is one above the limit. Version and flags are cleared because
    // the 0x20 filling would put nonzero values there.
    bytes[0] = 0xFF;
    bytes[1] = 0x07;  // 2047 after the PBC
    bytes[2] = 0;
    bytes[3] = 0;
    const V5Result result = parse_v5(bytes.data(), bytes.size());
    ASSERT_TRUE(std::holds_alternative<Refusal>(result));
    EXPECT_EQ(std::get<Refusal>(result), Refusal::Oversize);
}

TEST(TslTcp, UnwrapsPacketsWithDoubledFeAcrossReadsOfAnySize) {
    V5Packet sent;
    // 0xFE in the index, the control word and the text: each is doubled on the wire.
    sent.messages.push_back({0x00FE, Tally::Red, Tally::Amber, Tally::Amber, 3, u"\u00FE\u00FE"});
    const auto packet = build_v5(sent, /*utf16=*/true);
    const auto wire = wrap_for_tcp(packet);
    EXPECT_EQ(to_hex({wire.begin(), wire.begin() + 2}), "FE 02");
    std::vector<std::uint8_t> two = wire;
    two.insert(two.end(), wire.begin(), wire.end());
    // A step of 1 parts an FE from the byte that gives it meaning, and two.size() delivers both
    // packets in one call. The last piece may be shorter, hence the min.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, two.size()}) {
        TcpStream stream;
        std::vector<std::vector<std::uint8_t>> got;
        for (std::size_t at = 0; at < two.size(); at += chunk) {
            const std::size_t n = std::min(chunk, two.size() - at);
            for (auto& p : take_tcp_packets(stream, two.data() + at, n)) {
                got.push_back(std::move(p));
            }
        }
        ASSERT_EQ(got.size(), 2u) << "chunk " << chunk;
        EXPECT_EQ(to_hex(got[0]), to_hex(packet));
        EXPECT_EQ(to_hex(got[1]), to_hex(packet));
        EXPECT_EQ(stream.dropped, 0u);
        EXPECT_EQ(parsed_v5(got[0]), sent);
    }
}

TEST(TslTcp, BytesOutsideAPacketAndAStrayFeAreDroppedAndTheNextStartRecovers) {
    const auto packet = from_hex(kCam1);
    // 41 42 comes before any start. FE 07 inside the packet is neither a doubled FE nor a new
    // start, so that packet is given up and the FE 02 of the good one begins afresh.
    std::vector<std::uint8_t> wire =
        from_hex("41 42 FE 02 0f 00 00 FE 07");  // junk, then a broken packet
    const auto good = wrap_for_tcp(packet);
    wire.insert(wire.end(), good.begin(), good.end());
    TcpStream stream;
    const auto got = take_tcp_packets(stream, wire.data(), wire.size());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(to_hex(got[0]), to_hex(packet));
    EXPECT_GT(stream.dropped, 0u);
}

TEST(TslTcp, AStreamThatNeverEndsItsPacketHoldsAtMost2048Bytes) {
    TcpStream stream;
    std::vector<std::uint8_t> wire = from_hex("FE 02 FF 7F");  // declares 32767 bytes
    wire.resize(10'000, 0x41);
    EXPECT_TRUE(take_tcp_packets(stream, wire.data(), wire.size()).empty());
    EXPECT_LE(stream.packet.size(), kV5MaxPacket);
    EXPECT_FALSE(stream.in_packet);
}

TEST(TslV31, ReadsAddressTalliesBrightnessAndTrimmedText) {
    // 0x80 + 5; tallies 1 and 3, brightness 2; "CAM 5" padded with spaces and NULs.
    auto bytes = from_hex("85 25 43 41 4D 20 35 20 20 20 00 00 00 00 00 00 00 00");
    // 25 is 0010 0101 in bits: bits 0 and 2 light tallies 1 and 3, and bits 4 and 5 hold
    // brightness 2.
    const V31Result result = parse_v31(bytes.data(), bytes.size());
    ASSERT_TRUE(std::holds_alternative<V31Packet>(result));
    const V31Packet& p = std::get<V31Packet>(result);
    EXPECT_EQ(p.address, 5);
    EXPECT_TRUE(p.tally[0]);
    EXPECT_FALSE(p.tally[1]);
    EXPECT_TRUE(p.tally[2]);
    EXPECT_FALSE(p.tally[3]);
    EXPECT_EQ(p.brightness, 2);
    EXPECT_EQ(p.text, "CAM 5");
}

TEST(TslV31, BytesAboveTildeAndControlsBecomeQuestionMarks) {
    auto bytes = from_hex("80 00 E9 74 7F 01 41 42 43 44 45 46 47 48 49 4A 4B 4C");
    const V31Result result = parse_v31(bytes.data(), bytes.size());
    ASSERT_TRUE(std::holds_alternative<V31Packet>(result));
    EXPECT_EQ(std::get<V31Packet>(result).text, "?t??ABCDEFGHIJKL");
}

TEST(TslV31, OnlyEighteenBytesWithAnAddressByteAreAPacket) {
    // In turn: too short, an address byte without its 0x80 bit, FF, and one byte too many. FF has
    // that bit but is refused as well, so address 127 is not accepted.
    for (const char* hex : {"85 25 43", "05 25 43 41 4D 20 35 20 20 20 20 20 20 20 20 20 20 20",
                            "FF 25 43 41 4D 20 35 20 20 20 20 20 20 20 20 20 20 20",
                            "85 25 43 41 4D 20 35 20 20 20 20 20 20 20 20 20 20 20 20"}) {
        const auto bytes = from_hex(hex);
        const V31Result result = parse_v31(bytes.data(), bytes.size());
        ASSERT_TRUE(std::holds_alternative<Refusal>(result)) << hex;
        EXPECT_EQ(std::get<Refusal>(result), Refusal::NotV31) << hex;
    }
}

}  // namespace
}  // namespace kv::tsl
