/*
 * Tests two steps in reading device traffic: decode_datagram turns one datagram into a command,
 * its fields and marks for what is wrong, and split_serial cuts a run of serial bytes into frames
 * and texts. Table rows give the bytes as hex, which from_hex converts, next to the result
 * expected. The long get-all-data reply is built by all_data_reply instead, which must fill in its
 * checksum after all other bytes. Decoded sentences are compared whole, so a change to the wording
 * or field order of meaning_text shows up in many rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/hex.h"
#include "traffic/traffic_decoder.h"

namespace kv::traffic {
namespace {

using test::from_hex;

// The frames in the rows share one layout: A5 6C, the total length in two bytes with the low one
// first, device type, device number, link, zeros up to the command at offset 16, then data, a
// two-byte checksum with the low byte first, and AE. The checksum adds up every byte before it. In
// the first row A5+6C+14+81+FF+01+FF is 03A5, sent as A5 03. With no data the length is 16+1+2+1 =
// 20, or 14 in hex.
struct DecodeCase {
    // GoogleTest makes this the end of the test's name, so it must be unique within its table and
    // hold only letters, digits and underscores.
    const char* name;
    const char* hex;
    // The whole sentence: command, fields, device type and number in hex, link, then the note of
    // each mark in square brackets. A field whose byte did not arrive is expected as a question
    // mark, so a damaged frame still shows what came.
    const char* meaning;
    // The mark bits joined with |, or 0 when nothing is wrong. A value outside its table, such as
    // layout 5, is named in the text but sets no mark.
    unsigned marks;
};

class DecodeDatagram : public testing::TestWithParam<DecodeCase> {};

// Commands FF, 52 and 32 serve both a request and its reply. A declared length of 20, which leaves
// no room for data, reads as the request and a longer one as the reply. A 52 frame of 28 bytes is
// therefore still a reply, only with its eighth output unread and a wrong-length mark. UMD text
// frames vary in length: 25 bytes come before the text and 3 after it, so CAM1 with four code
// units makes 28 + 8 = 36, or 24 in hex.
TEST_P(DecodeDatagram, NamesTheCommandReadsItsFieldsAndMarksWhatIsWrong) {
    const auto bytes = from_hex(GetParam().hex);
    const Decoded d = decode_datagram(bytes.data(), bytes.size());
    EXPECT_EQ(meaning_text(d), GetParam().meaning);
    EXPECT_EQ(d.marks, GetParam().marks);
    // Holds malformed() to the marks in both directions, so the rows with 0 also check that a
    // sound frame is not reported.
    EXPECT_EQ(d.malformed(), GetParam().marks != 0);
}

// Every frame below carries a correct checksum unless its name says otherwise.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    CommandIndex, DecodeDatagram,
    testing::Values(
        DecodeCase{"A56C1400_81FF01_FF_A503AE",
                   "A5 6C 14 00 81 FF 01 00 00 00 00 00 00 00 00 00 FF A5 03 AE",
                   "Discovery request: device=81/FF link=1", 0},
        DecodeCase{"A56C1400_81FF00_FF_A403AE",
                   "A5 6C 14 00 81 FF 00 00 00 00 00 00 00 00 00 00 FF A4 03 AE",
                   "Discovery request: device=81/FF link=0", 0},
        DecodeCase{"A56C1A00_820301_FF_00_4142_2D002D_8D03AE",
                   "A5 6C 1A 00 82 03 01 00 00 00 00 00 00 00 00 00 FF 00 41 42 2D 00 2D 8D 03 AE",
                   "Discovery reply: names=\"AB\" device=82/03 link=1", 0},
        DecodeCase{"A56C1A00_A10100_FF_00_4D56_2D002D_C903AE",
                   "A5 6C 1A 00 A1 01 00 00 00 00 00 00 00 00 00 00 FF 00 4D 56 2D 00 2D C9 03 AE",
                   "Discovery reply: names=\"MV\" device=A1/01 link=0", 0},
        DecodeCase{"A56C1400_820101_52_FB01AE",
                   "A5 6C 14 00 82 01 01 00 00 00 00 00 00 00 00 00 52 FB 01 AE",
                   "Route read-back request: device=82/01 link=1", 0},
        DecodeCase{"A56C1D00_820101_52_00_0303010802020705_2302AE",
                   "A5 6C 1D 00 82 01 01 00 00 00 00 00 00 00 00 00 52 00 03 03 01 08 02 02 07 05"
                   " 23 02 AE",
                   "Route read-back reply: out1=3 out2=3 out3=1 out4=8 out5=2 out6=2 out7=7 out8=5"
                   " device=82/01 link=1", 0},
        DecodeCase{"A56C1400_A10101_32_FA01AE",
                   "A5 6C 14 00 A1 01 01 00 00 00 00 00 00 00 00 00 32 FA 01 AE",
                   "Get all data request: device=A1/01 link=1", 0},
        DecodeCase{"A56C1500_A10101_33_08_0402AE",
                   "A5 6C 15 00 A1 01 01 00 00 00 00 00 00 00 00 00 33 08 04 02 AE",
                   "Set layout: windows=8 device=A1/01 link=1", 0},
        DecodeCase{"A56C1600_A10101_34_1010_1E02AE",
                   "A5 6C 16 00 A1 01 01 00 00 00 00 00 00 00 00 00 34 10 10 1E 02 AE",
                   "Set window source: source=16 window=16 device=A1/01 link=1", 0},
        DecodeCase{"A56C2400_000000_1E10_CAM1_6902AE",
                   "A5 6C 24 00 00 00 00 00 00 00 00 00 00 00 00 00 1E 10 01 00 01 00 01 00 01"
                   " 43 00 41 00 4D 00 31 00 69 02 AE",
                   "UMD text: window=16 text=\"CAM1\" device=00/00 link=0", 0},
        DecodeCase{"A56C2400_A10101_1E05_4464CF503A67004E_B504AE",
                   "A5 6C 24 00 A1 01 01 00 00 00 00 00 00 00 00 00 1E 05 01 00 01 00 01 00 01"
                   " 44 64 CF 50 3A 67 00 4E B5 04 AE",
                   "UMD text: window=5 text=\"\xE6\x91\x84\xE5\x83\x8F\xE6\x9C\xBA\xE4\xB8\x80\""
                   " device=A1/01 link=1", 0},
        // U+1F600 as its pair, then the low half of a pair alone: shown as it came.
        DecodeCase{"A56C2200_A10101_1E05_3DD800DE00DC_CC04AE",
                   "A5 6C 22 00 A1 01 01 00 00 00 00 00 00 00 00 00 1E 05 01 00 01 00 01 00 01"
                   " 3D D8 00 DE 00 DC CC 04 AE",
                   "UMD text: window=5 text=\"\xF0\x9F\x98\x80\\uDC00\" device=A1/01 link=1", 0},
        DecodeCase{"A56C1C00_000000_1E03_Empty_5201AE",
                   "A5 6C 1C 00 00 00 00 00 00 00 00 00 00 00 00 00 1E 03 01 00 01 00 01 00 01"
                   " 52 01 AE",
                   "UMD text: window=3 text=\"\" device=00/00 link=0", 0},
        DecodeCase{"A56C1500_A10101_36_01_0002AE",
                   "A5 6C 15 00 A1 01 01 00 00 00 00 00 00 00 00 00 36 01 00 02 AE",
                   "UMD display: umd=on device=A1/01 link=1", 0},
        DecodeCase{"A56C1500_A10100_36_00_FE01AE",
                   "A5 6C 15 00 A1 01 00 00 00 00 00 00 00 00 00 00 36 00 FE 01 AE",
                   "UMD display: umd=off device=A1/01 link=0", 0},
        DecodeCase{"A56C1600_A10101_3B_0402_0B02AE",
                   "A5 6C 16 00 A1 01 01 00 00 00 00 00 00 00 00 00 3B 04 02 0B 02 AE",
                   "UMD text colour: channel=4 colour=2 (Red) device=A1/01 link=1", 0},
        DecodeCase{"A56C1600_A10101_3C_0006_0C02AE",
                   "A5 6C 16 00 A1 01 01 00 00 00 00 00 00 00 00 00 3C 00 06 0C 02 AE",
                   "UMD back colour: channel=all colour=6 (Yellow) device=A1/01 link=1", 0},
        DecodeCase{"A56C1600_A10100_3D_0207_0F02AE",
                   "A5 6C 16 00 A1 01 00 00 00 00 00 00 00 00 00 00 3D 02 07 0F 02 AE",
                   "Resolution text colour: channel=2 colour=7 (White) device=A1/01 link=0", 0},
        DecodeCase{"A56C1600_A10201_3E_100F_2802AE",
                   "A5 6C 16 00 A1 02 01 00 00 00 00 00 00 00 00 00 3E 10 0F 28 02 AE",
                   "Resolution back colour: channel=16 colour=15 (HalfTrans) device=A1/02 link=1",
                   0},
        DecodeCase{"A56C1600_A10101_19_0006_E901AE",
                   "A5 6C 16 00 A1 01 01 00 00 00 00 00 00 00 00 00 19 00 06 E9 01 AE",
                   "Output resolution: resolution=6 (720p50) device=A1/01 link=1", 0},
        DecodeCase{"A56C1500_A10101_3A_01_0402AE",
                   "A5 6C 15 00 A1 01 01 00 00 00 00 00 00 00 00 00 3A 01 04 02 AE",
                   "Resolution display: display=on device=A1/01 link=1", 0},
        DecodeCase{"A56C1500_A10100_37_01_0002AE",
                   "A5 6C 15 00 A1 01 00 00 00 00 00 00 00 00 00 00 37 01 00 02 AE",
                   "Audio meter: meter=on device=A1/01 link=0", 0},
        DecodeCase{"A56C1500_A10101_39_10_1202AE",
                   "A5 6C 15 00 A1 01 01 00 00 00 00 00 00 00 00 00 39 10 12 02 AE",
                   "Audio source: channel=16 device=A1/01 link=1", 0},
        DecodeCase{"A56C1500_A10101_38_00_0102AE",
                   "A5 6C 15 00 A1 01 01 00 00 00 00 00 00 00 00 00 38 00 01 02 AE",
                   "Restore defaults: device=A1/01 link=1", 0},
        DecodeCase{"A56C1500_A10101_3F_01_0902AE",
                   "A5 6C 15 00 A1 01 01 00 00 00 00 00 00 00 00 00 3F 01 09 02 AE",
                   "Window border: border=on device=A1/01 link=1", 0},
        DecodeCase{"A56C1500_A10100_50_01_1902AE",
                   "A5 6C 15 00 A1 01 00 00 00 00 00 00 00 00 00 00 50 01 19 02 AE",
                   "Lock: lock=on device=A1/01 link=0", 0},
        DecodeCase{"A56C2000_A10101_05_C0A8010A_FFFFFF00_C0A80101_B307AE",
                   "A5 6C 20 00 A1 01 01 00 00 00 00 00 00 00 00 00 05 C0 A8 01 0A FF FF FF 00"
                   " C0 A8 01 01 B3 07 AE",
                   "Set IP: ip=192.168.1.10 mask=255.255.255.0 gateway=192.168.1.1 device=A1/01"
                   " link=1", 0},
        // The routing texts: plain ASCII, no frame.
        DecodeCase{"Text_3V1c4c8p", "33 56 31 2C 34 2C 38 2E",
                   "Route text: input=3 outputs=1,4,8", 0},
        DecodeCase{"Text_8V1to8", "38 56 31 2C 32 2C 33 2C 34 2C 35 2C 36 2C 37 2C 38 2E",
                   "Route text: input=8 outputs=1,2,3,4,5,6,7,8", 0},
        DecodeCase{"Text_3Allp", "33 41 6C 6C 2E", "One to all text: input=3", 0},
        DecodeCase{"Text_AllHashp", "41 6C 6C 23 2E", "One to one text", 0}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// Each row pins down which marks go together. A wrong end byte and a wrong sum are marked side by
// side, the end byte first. A truncated frame gets only the truncation mark, since its checksum
// and end never came. With one byte too many, the end and sum are still judged at the declared
// length: 20 is declared and the twentieth byte is AE, so only the length is wrong. Bytes that are
// no frame are shown as text if they are readable, otherwise just counted, and both carry
// kUnknownCommand.
INSTANTIATE_TEST_SUITE_P(
    Malformed, DecodeDatagram,
    testing::Values(
        DecodeCase{"BadSum_A56C1400_81FF01_FF_A504AE",
                   "A5 6C 14 00 81 FF 01 00 00 00 00 00 00 00 00 00 FF A5 04 AE",
                   "Discovery request: device=81/FF link=1"
                   " [bad checksum: sum 03A5, frame carries 04A5]", kBadChecksum},
        DecodeCase{"BadSumInData_A56C1600_A10101_34_1011_1E02AE",
                   "A5 6C 16 00 A1 01 01 00 00 00 00 00 00 00 00 00 34 10 11 1E 02 AE",
                   "Set window source: source=16 window=17 device=A1/01 link=1"
                   " [bad checksum: sum 021F, frame carries 021E]", kBadChecksum},
        DecodeCase{"BadEnd_A56C1500_A10101_33_08_0402AF",
                   "A5 6C 15 00 A1 01 01 00 00 00 00 00 00 00 00 00 33 08 04 02 AF",
                   "Set layout: windows=8 device=A1/01 link=1 [bad end byte: AF]", kBadEnd},
        DecodeCase{"BadEndAndSum_A56C1500_A10101_33_08_0000_00",
                   "A5 6C 15 00 A1 01 01 00 00 00 00 00 00 00 00 00 33 08 00 00 00",
                   "Set layout: windows=8 device=A1/01 link=1 [bad end byte: 00]"
                   " [bad checksum: sum 0204, frame carries 0000]", kBadEnd | kBadChecksum},
        // Sum and end fit the declared 22 bytes, but set layout is 21.
        DecodeCase{"WrongLengthForCommand_A56C1600_A10101_33_0400_0102AE",
                   "A5 6C 16 00 A1 01 01 00 00 00 00 00 00 00 00 00 33 04 00 01 02 AE",
                   "Set layout: windows=4 device=A1/01 link=1"
                   " [wrong length: set layout is 21 bytes]", kWrongLength},
        DecodeCase{"WrongLengthUmdOdd_A56C1D00_A10101_1E01_41_3502AE",
                   "A5 6C 1D 00 A1 01 01 00 00 00 00 00 00 00 00 00 1E 01 01 00 01 00 01 00 01"
                   " 41 35 02 AE",
                   "UMD text: window=1 text=\"A\" device=A1/01 link=1"
                   " [wrong length: a UMD text frame is 28 + 2n bytes]", kWrongLength},
        DecodeCase{"WrongLengthRouteReply_A56C1C00_820101_52_00_03030108020207_1D02AE",
                   "A5 6C 1C 00 82 01 01 00 00 00 00 00 00 00 00 00 52 00 03 03 01 08 02 02 07"
                   " 1D 02 AE",
                   "Route read-back reply: out1=3 out2=3 out3=1 out4=8 out5=2 out6=2 out7=7 out8=?"
                   " device=82/01 link=1 [wrong length: a route read-back reply is 29 bytes]",
                   kWrongLength},
        // The datagram holds a byte more than the frame says.
        DecodeCase{"DatagramLongerThanFrame_A56C1400_81FF01_FF_A503AE_00",
                   "A5 6C 14 00 81 FF 01 00 00 00 00 00 00 00 00 00 FF A5 03 AE 00",
                   "Discovery request: device=81/FF link=1"
                   " [wrong length: frame says 20, 21 bytes came]", kWrongLength},
        DecodeCase{"DeclaredBelowMinimum_A56C1000_81FF01_FF_A103AE",
                   "A5 6C 10 00 81 FF 01 00 00 00 00 00 00 00 00 00 FF A1 03 AE",
                   "Discovery request: device=81/FF link=1"
                   " [wrong length: frame says 16, at least 20]", kWrongLength},
        DecodeCase{"Truncated_A56C1600_A10101_34_10",
                   "A5 6C 16 00 A1 01 01 00 00 00 00 00 00 00 00 00 34 10",
                   "Set window source: source=16 window=? device=A1/01 link=1"
                   " [truncated: 18 of 22 bytes]", kTruncated},
        DecodeCase{"TruncatedBeforeCommand_A56C1500_A10101",
                   "A5 6C 15 00 A1 01 01 00 00 00 00 00",
                   "Frame [truncated: 12 bytes, no command byte]", kTruncated},
        DecodeCase{"UnknownCommand_A56C1500_A10101_77_01_4102AE",
                   "A5 6C 15 00 A1 01 01 00 00 00 00 00 00 00 00 00 77 01 41 02 AE",
                   "Unknown command: code=0x77 device=A1/01 link=1 [unknown command 0x77]",
                   kUnknownCommand},
        DecodeCase{"UnknownText_HELLO", "48 45 4C 4C 4F",
                   "Text: text=\"HELLO\" [unknown command: not a routing text]", kUnknownCommand},
        DecodeCase{"RouteTextWithoutEnd_3V1c4", "33 56 31 2C 34",
                   "Text: text=\"3V1,4\" [unknown command: not a routing text]", kUnknownCommand},
        DecodeCase{"Noise_00FF10", "00 FF 10",
                   "Bytes: count=3 [unknown command: neither a frame nor a text]",
                   kUnknownCommand}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// Values outside the tables are shown as such, on frames that are otherwise sound.
INSTANTIATE_TEST_SUITE_P(
    Values, DecodeDatagram,
    testing::Values(
        DecodeCase{"NoSuchLayout_A56C1500_A10101_33_05_0102AE",
                   "A5 6C 15 00 A1 01 01 00 00 00 00 00 00 00 00 00 33 05 01 02 AE",
                   "Set layout: windows=5 (no such layout) device=A1/01 link=1", 0},
        DecodeCase{"NoSuchColour_A56C1600_A10101_3B_0010_1502AE",
                   "A5 6C 16 00 A1 01 01 00 00 00 00 00 00 00 00 00 3B 00 10 15 02 AE",
                   "UMD text colour: channel=all colour=16 (no such colour) device=A1/01 link=1",
                   0}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });
// clang-format on

// ---- The get-all-data reply ------------------------------------------------

// A reply of `length` bytes as a multiviewer sends it, with its checksum made
// here so that only the fields under test vary.
std::vector<std::uint8_t> all_data_reply(std::size_t length) {
    // The fixed writes below reach index 59 and the last three bytes hold checksum and end, so
    // length must be at least 63 for the two not to collide. Bytes that are not set stay 0, among
    // them the link byte at 6, hence link=0 in the expected text.
    std::vector<std::uint8_t> b(length, 0);
    b[0] = 0xA5;
    b[1] = 0x6C;
    // Low byte first: 669 is 029D in hex and is stored as 9D 02.
    b[2] = static_cast<std::uint8_t>(length & 0xFF);
    b[3] = static_cast<std::uint8_t>(length >> 8);
    b[4] = 0xA1;
    b[5] = 0x01;
    b[16] = 0x32;
    b[18] = 4;   // windows
    b[19] = 7;   // 1080p60
    b[20] = 1;   // UMD on
    b[21] = 0;   // meter off
    b[22] = 3;   // audio source
    b[23] = 1;   // resolution display on
    // Each window has a slot of 33 bytes: one for the text's length in bytes, then 32 for up to
    // sixteen UTF-16 code units. Sixteen slots from offset 24 take 528 bytes and end at 552, where
    // the sources begin. A slot whose length is 0 is left out of the decoded sentence, so only
    // umd1 and umd2 appear there.
    b[24] = 10;  // window 1's UMD text: "CAM 1", five code units
    const char* cam = "CAM 1";
    // Writes only the low byte of each code unit; the high bytes at the odd steps between are
    // already 0, as ASCII needs.
    for (int i = 0; i < 5; ++i)
        b[25 + 2 * i] = static_cast<std::uint8_t>(cam[i]);
    // One slot further on, a length of two bytes and the code unit 4E00 with its low byte first.
    b[24 + 33] = 2;  // window 2's: U+4E00
    b[25 + 33] = 0x00;
    b[26 + 33] = 0x4E;
    // Fields past the data field of a short reply are left out.
    auto put = [&](std::size_t at, int value) {
        // Keeps the last three bytes free for checksum and end. At length 669 the highest index
        // let through is 665, the last resolution back colour. At 660 it is 656, so the back
        // colours of the last nine windows are dropped.
        if (at + 3 < length)
            b[at] = static_cast<std::uint8_t>(value);
    };
    for (int w = 0; w < 16; ++w) {
        // Sources fall from 16 to 1 while the text colours rise from 0 to 15, so a list read
        // backwards or from a shifted offset cannot match the expected text.
        put(552 + w, 16 - w);  // sources
        put(602 + w, w);       // UMD text colours
        put(618 + w, 1);       // UMD back colours
        put(634 + w, 7);       // resolution text colours
        put(650 + w, 15 - w);  // resolution back colours
    }
    put(600, 1);  // border on
    put(601, 0);  // lock off
    unsigned sum = 0;
    // Runs after all fields are written and stops before the checksum's own two bytes. Adding 3 to
    // i, rather than taking it from the unsigned length, cannot wrap below zero.
    for (std::size_t i = 0; i + 3 < length; ++i)
        sum += b[i];
    b[length - 3] = static_cast<std::uint8_t>(sum & 0xFF);
    b[length - 2] = static_cast<std::uint8_t>((sum >> 8) & 0xFF);
    b[length - 1] = 0xAE;
    return b;
}

TEST(DecodeAllDataReply, ShowsTheWholeStateOfTheUnit) {
    // 669 is the full reply: the last field sits at offset 665, which makes 666 bytes, plus two
    // for the checksum and one for the end.
    const auto reply = all_data_reply(669);
    const Decoded d = decode_datagram(reply.data(), reply.size());
    EXPECT_EQ(d.command, "Get all data reply");
    // On a failure the decoded sentence is printed too, as it names the marks that were set.
    EXPECT_EQ(d.marks, 0u) << meaning_text(d);
    EXPECT_EQ(meaning_text(d),
              "Get all data reply: windows=4 resolution=7 (1080p60) umd=on meter=off audio=3"
              " resolution-display=on border=on lock=off"
              " sources=16,15,14,13,12,11,10,9,8,7,6,5,4,3,2,1"
              " umd-text-colours=0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15"
              " umd-back-colours=1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1"
              " resolution-text-colours=7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7"
              " resolution-back-colours=15,14,13,12,11,10,9,8,7,6,5,4,3,2,1,0"
              " umd1=\"CAM 1\" umd2=\"\xE4\xB8\x80\" device=A1/01 link=0");
}

// At 660 bytes the length, checksum and end byte all agree with one another, so the only thing
// left to mark is that the fields do not fit.
TEST(DecodeAllDataReply, AReplyEndingBeforeItsFieldsIsMarked) {
    std::vector<std::uint8_t> short_reply = all_data_reply(660);
    const Decoded d = decode_datagram(short_reply.data(), short_reply.size());
    EXPECT_EQ(d.command, "Get all data reply");
    EXPECT_EQ(d.marks, static_cast<unsigned>(kWrongLength));
    // ASSERT rather than EXPECT, because the next line reads element 0 and must not run on an
    // empty list.
    ASSERT_EQ(d.mark_notes.size(), 1u);
    EXPECT_EQ(d.mark_notes[0], "wrong length: the get-all-data reply's fields end at byte 665");
}

TEST(DecodeAllDataReply, ACorruptedByteOfTheReplyIsABadChecksum) {
    auto reply = all_data_reply(669);
    // Offset 300 lies in the text part of window 9's slot, which starts at 288 with a length of 0.
    // The byte therefore belongs to no field that is shown; turning it from 00 to FF only raises
    // the sum by 255, and the checksum is what reveals it.
    reply[300] ^= 0xFF;
    const Decoded d = decode_datagram(reply.data(), reply.size());
    EXPECT_EQ(d.command, "Get all data reply");
    EXPECT_EQ(d.marks, static_cast<unsigned>(kBadChecksum));
}

// ---- Quoting ---------------------------------------------------------------

TEST(DecodeQuoting, ControlCharactersAndQuotesInNamesAndTextsAreEscaped) {
    // Discovery reply whose name is A"<TAB>B, then the marker.
    std::vector<std::uint8_t> b = from_hex(
        "A5 6C 1C 00 82 03 01 00 00 00 00 00 00 00 00 00 FF 00 41 22 09 42 2D 00 2D 00 00 AE");
    // The hex above holds 00 00 where the checksum goes, and the loop leaves those two bytes out.
    // Without the real sum filled in, the reply would carry a bad-checksum note and the sentence
    // below would not match.
    unsigned sum = 0;
    for (std::size_t i = 0; i + 3 < b.size(); ++i)
        sum += b[i];
    b[b.size() - 3] = static_cast<std::uint8_t>(sum);
    b[b.size() - 2] = static_cast<std::uint8_t>(sum >> 8);
    const Decoded d = decode_datagram(b.data(), b.size());
    // Once the C++ escapes are undone, the expected name is A\"\x09B: the quote gets a backslash
    // and the tab becomes the four characters \x09. The marker 2D 00 2D ends the name and is not
    // part of it.
    EXPECT_EQ(meaning_text(d), "Discovery reply: names=\"A\\\"\\x09B\" device=82/03 link=1");
    // A raw tab must not get through anywhere in the sentence, not only within the name.
    EXPECT_EQ(meaning_text(d).find('\t'), std::string::npos);
}

// ---- Splitting serial bytes --------------------------------------------------

struct SplitCase {
    const char* name;
    std::string hex;
    // True while the line may still deliver bytes, so that an unfinished frame at the end is held
    // back. False takes it as it stands: the ten-byte start of a route reply then becomes a unit
    // of its own.
    bool more_may_come;
    // Each unit is an offset, a length and whether it is a frame; false stands for a text or stray
    // bytes.
    std::vector<Unit> units;
    // The offset of the first byte not yet used up. It equals the input's size when nothing is
    // held: a 20-byte request and a 29-byte reply give 49.
    std::size_t rest;
};

class SplitSerial : public testing::TestWithParam<SplitCase> {};

// A frame that is complete at its declared length stays whole even if A5 6C occurs inside it, as
// in the 30-byte UMD frame. If it does not hold at that length, it ends where the next head
// starts. The cut layout frame declares 21 bytes, but the byte at offset 20 is the 01 of the
// following request and not AE, so it is cut at 15, even though more may come. A declared length
// of 5, below the minimum of 20, is treated likewise and gives a unit of 8 bytes.
TEST_P(SplitSerial, FindsEachFrameAndTextAndHoldsAFrameStillArriving) {
    const auto bytes = from_hex(GetParam().hex);
    const Split split = split_serial(bytes.data(), bytes.size(), GetParam().more_may_come);
    EXPECT_EQ(split.units, GetParam().units);
    EXPECT_EQ(split.rest, GetParam().rest);
}

// These pieces end in a space so that they can be joined with + and still read as separate hex
// pairs.
const std::string kRouteRequest = "A5 6C 14 00 82 01 00 00 00 00 00 00 00 00 00 00 52 FA 01 AE ";
// 29 bytes: the 17 up to the command, a 00, one input for each of the eight outputs, then checksum
// and end.
const std::string kRouteReply =
    "A5 6C 1D 00 82 01 00 00 00 00 00 00 00 00 00 00 52 00 01 02 03 04 05 06 07 08 27 02 AE ";
// The length field is already there and says 29, so it can be seen that 19 bytes have yet to come.
const std::string kRouteReplyHead = "A5 6C 1D 00 82 01 00 00 00 00 ";  // its first 10 bytes
const std::string kLayoutHead = "A5 6C 15 00 A1 01 00 00 00 00 00 00 00 00 00 ";  // 15 of 21
const std::string kOneToAll = "33 41 6C 6C 2E ";                                  // "3All."
// A UMD text frame whose one character, U+6CA5, travels as A5 6C.
const std::string kUmdWithHeadBytes =
    "A5 6C 1E 00 A1 01 00 00 00 00 00 00 00 00 00 00 1E 01 01 00 01 00 01 00 01 A5 6C 05 03 AE ";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, SplitSerial,
    testing::Values(
        SplitCase{"RequestEchoAndReplyInOneRead", kRouteRequest + kRouteReply, false,
                  {{0, 20, true}, {20, 29, true}}, 49},
        SplitCase{"TextThenFrame", kOneToAll + kRouteRequest, false,
                  {{0, 5, false}, {5, 20, true}}, 25},
        SplitCase{"StrayA5BeforeAFrame", "A5 " + kRouteRequest, false,
                  {{0, 1, false}, {1, 20, true}}, 21},
        SplitCase{"FrameStillArrivingIsHeld", kRouteRequest + kRouteReplyHead, true,
                  {{0, 20, true}}, 20},
        SplitCase{"FrameStillArrivingIsTakenAsItIsAtTheEnd", kRouteRequest + kRouteReplyHead,
                  false, {{0, 20, true}, {20, 10, true}}, 30},
        SplitCase{"ALoneA5AtTheEndMayStartAFrame", kOneToAll + "A5", true,
                  {{0, 5, false}}, 5},
        SplitCase{"OnlyTheStartOfAHeadIsHeld", "A5 6C 1D", true, {}, 0},
        SplitCase{"FrameCutShortByTheNextHead", kLayoutHead + kRouteRequest, true,
                  {{0, 15, true}, {15, 20, true}}, 35},
        SplitCase{"BrokenLengthRunsToTheNextHead", "A5 6C 05 00 00 00 00 00 " + kRouteRequest,
                  true, {{0, 8, true}, {8, 20, true}}, 28},
        SplitCase{"HeadBytesInsideAFrameDoNotSplitIt", kUmdWithHeadBytes, true,
                  {{0, 30, true}}, 30}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace kv::traffic
