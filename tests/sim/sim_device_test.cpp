/*
 * Sends hand-made request frames and route texts to the simulated matrix and multiviewer and
 * checks the reply bytes, the note left on a refused request and the device's state afterwards.
 * Both send overloads wrap a frame as a Request for handle_request, which changes the device in
 * place and returns a Handled with reply and note. Two parameterised tables cover the set commands
 * and the route texts, and both follow up with a read-back so that stored and reported state must
 * agree. The DeviceWrapper tests go one level higher, through Device::respond, where faults alter
 * the delivery or the routes and a shared CommandLog records the outcome.
 */
#include <gtest/gtest.h>

#include <functional>

#include "protocol/commands.h"
#include "protocol/frame.h"
#include "sim/device.h"
#include "sim/frame_rules.h"
#include "sim/matrix_device.h"
#include "sim/multiviewer_device.h"
#include "sim_frames.h"
#include "support/hex.h"

namespace kv::sim {
namespace {

using kv::test::from_hex;
using kv::test::to_hex;
using test::frame_of;

// The device comes in by reference because handle_request changes it, so a test sends first and
// then looks at the same object. A serial test must pass Link::serial itself; a link byte of 0
// inside the frame does not change this argument.
Handled send(MatrixDevice& m, const Bytes& f, Link link = Link::network) {
    return handle_request(m, Request::frame(f), link);
}
Handled send(MultiviewerDevice& d, const Bytes& f, Link link = Link::network) {
    return handle_request(d, Request::frame(f), link);
}

// Pins the whole reply. Length 0x001A is sent low byte first, type, number and link sit at 4 to 6,
// the command FF at 16 and the name from 18. Behind the name come 2D 00 2D, the checksum 0x038D as
// 8D 03, and AE. Everything but the name takes 24 bytes, so two letters give 26.
TEST(Discovery, ReplyForNameAbNumber3IsTheTwentySixByteExample) {
    MatrixDevice m;
    m.type = 0x82;
    m.number = 3;
    m.name = {'A', 'B'};
    // The request is addressed to type 0x81 and number 0xFF, not to 0x82 and 3, and must be
    // answered all the same.
    const Handled h = send(m, test::discovery_request());
    // A5+6C+1A+82+03+01+FF+41+42+2D+2D = 0x038D
    EXPECT_EQ(to_hex(h.reply), to_hex(from_hex("A5 6C 1A 00 82 03 01 00 00 00 00 00 00 00 00 00"
                                               "FF 00 41 42 2D 00 2D 8D 03 AE")));
    EXPECT_TRUE(h.note.empty());
}

TEST(Discovery, SerialReplyCarriesLinkFlagZeroAndAnswersTheSerialRequest) {
    MultiviewerDevice d;
    d.number = 2;
    d.name = {'M', 'V'};
    const Handled h = send(d, test::discovery_request(0), Link::serial);
    // ASSERT ends the test on a wrong size, because the indexing below would read outside a
    // shorter reply.
    ASSERT_EQ(h.reply.size(), 26u);
    EXPECT_EQ(h.reply[4], 0xA1);
    EXPECT_EQ(h.reply[5], 2);
    EXPECT_EQ(h.reply[6], 0);
    EXPECT_EQ(h.reply[16], 0xFF);
    EXPECT_EQ(h.reply[17], 0);
    EXPECT_FALSE(frame_fault(h.reply).has_value());
}

// The name may contain 00, the separator's 2D, the head's A5 and the end byte AE, so a reader has
// to take its length from the frame length and not from a search for a terminator. Five bytes give
// a 29-byte reply: name at 18 to 22, separator at 23 to 25, checksum at 26 and 27, AE at 28.
TEST(Discovery, NameBytesOfAnyValueAreCopiedAsTheyAre) {
    MatrixDevice m;
    m.name = {0x00, 0xFF, 0x2D, 0xA5, 0xAE};
    const Handled h = send(m, test::discovery_request());
    ASSERT_EQ(h.reply.size(), 24u + m.name.size());
    EXPECT_EQ(Bytes(h.reply.begin() + 18, h.reply.begin() + 23), m.name);
    EXPECT_EQ(to_hex(Bytes(h.reply.begin() + 23, h.reply.begin() + 26)), "2D 00 2D");
}

// The request names number 1 while the switcher is 7, and the reply must carry the switcher's own
// 7 at offset 5. Length 0x1D is 29: 18 bytes up to the routes, eight routes, two checksum bytes
// and the end byte.
TEST(RouteReadBack, ReplyIsTwentyNineBytesWithTheRoutesAtEighteen) {
    MatrixDevice m;
    m.number = 7;
    // Entry i is the input feeding output i + 1, so output 4 is on input 8 here. One input may
    // feed several outputs, and the uneven order would expose a shifted or sorted reply.
    m.routes = {3, 3, 1, 8, 2, 2, 5, 4};
    // The panel's fixed frame: type 0x82, number 0x01, whatever the switcher's number.
    const Handled h = send(m, frame_of(0x82, 0x01, 1, 0x52));
    ASSERT_EQ(h.reply.size(), 29u);
    EXPECT_EQ(to_hex(Bytes(h.reply.begin(), h.reply.begin() + 7)), "A5 6C 1D 00 82 07 01");
    EXPECT_EQ(h.reply[16], 0x52);
    EXPECT_EQ(to_hex(Bytes(h.reply.begin() + 18, h.reply.begin() + 26)), "03 03 01 08 02 02 05 04");
    EXPECT_EQ(h.reply[28], 0xAE);
    EXPECT_FALSE(frame_fault(h.reply).has_value());
}

TEST(RouteReadBack, SerialReplyHasLinkFlagZero) {
    MatrixDevice m;
    const Handled h = send(m, frame_of(0x82, 0x01, 0, 0x52), Link::serial);
    ASSERT_EQ(h.reply.size(), 29u);
    EXPECT_EQ(h.reply[6], 0);
}

// The reply holds six single bytes at 18 to 23, sixteen text slots of 33 bytes from 24, the window
// sources from 552, zeros from 568 to 599, border at 600, lock at 601, and four colour tables of
// 16 bytes at 602, 618, 634 and 650. Checksum and end byte fill 666 to 668. The total of 669 is
// 0x029D, sent as 9D 02.
TEST(GetAllData, ReplyIs669BytesWithEveryFieldAtItsOffset) {
    MultiviewerDevice d;
    d.number = 4;
    d.window_count = 9;
    d.resolution_code = 14;
    d.umd_enable = 1;
    d.audio_meter_enable = 0;
    d.audio_source = 12;
    d.resolution_enable = 1;
    // The texts cover a short one, an empty one and a full one. Sixteen units are 32 bytes, which
    // with the length byte use up the 33-byte slot.
    d.umd_text[0] = u"CAM1";
    d.umd_text[1] = u"";
    d.umd_text[15] = u"0123456789ABCDEF";
    // Each table follows its own formula, so one written at another's offset would not match. The
    // sources stay within 1 to 16 and the colours within 0 to 15.
    for (std::size_t k = 0; k < kWindows; ++k) {
        d.window_source[k] = static_cast<std::uint8_t>(16 - k);
        d.umd_text_color[k] = static_cast<std::uint8_t>(k);
        d.umd_back_color[k] = static_cast<std::uint8_t>(15 - k);
        d.resolution_text_color[k] = static_cast<std::uint8_t>((k + 3) % 16);
        d.resolution_back_color[k] = static_cast<std::uint8_t>((k + 9) % 16);
    }
    d.border_enable = 0;
    d.lock = 1;
    const Handled h = send(d, frame_of(0xA1, 4, 1, 0x32));
    const Bytes& r = h.reply;
    ASSERT_EQ(r.size(), 669u);
    EXPECT_EQ(to_hex(Bytes(r.begin(), r.begin() + 7)), "A5 6C 9D 02 A1 04 01");
    EXPECT_EQ(r[16], 0x32);
    EXPECT_EQ(r[18], 9);
    EXPECT_EQ(r[19], 14);
    EXPECT_EQ(r[20], 1);
    EXPECT_EQ(r[21], 0);
    EXPECT_EQ(r[22], 12);
    EXPECT_EQ(r[23], 1);
    // Slot k at 24 + 33 (k - 1): length in bytes, then UTF-16LE.
    EXPECT_EQ(to_hex(Bytes(r.begin() + 24, r.begin() + 33)), "08 43 00 41 00 4D 00 31 00");
    // The length byte 8 is at 24 and the text runs from 25 to 32, which makes 33 the first padding
    // byte.
    EXPECT_EQ(r[33], 0);  // the rest of slot 1 is zero
    EXPECT_EQ(r[57], 0);  // slot 2: empty
    // Window 16 has index 15, so its slot starts at 24 + 495 = 519. Its last character is unit 15,
    // with the low byte at 519 + 1 + 30 and the high byte closing the slot at 551.
    const std::size_t slot16 = 24 + 33 * 15;
    EXPECT_EQ(r[slot16], 32);
    EXPECT_EQ(r[slot16 + 1], '0');
    EXPECT_EQ(r[slot16 + 31], 'F');
    EXPECT_EQ(r[slot16 + 32], 0);
    EXPECT_EQ(slot16 + 33, 552u);
    for (std::size_t k = 0; k < kWindows; ++k) {
        EXPECT_EQ(r[552 + k], 16 - k) << k;
        EXPECT_EQ(r[602 + k], k) << k;
        EXPECT_EQ(r[618 + k], 15 - k) << k;
        EXPECT_EQ(r[634 + k], (k + 3) % 16) << k;
        EXPECT_EQ(r[650 + k], (k + 9) % 16) << k;
    }
    // A source table longer than sixteen entries would spill into this gap.
    for (std::size_t i = 568; i < 600; ++i) {
        EXPECT_EQ(r[i], 0) << i;
    }
    EXPECT_EQ(r[600], 0);
    EXPECT_EQ(r[601], 1);
    EXPECT_EQ(r[668], 0xAE);
    EXPECT_FALSE(frame_fault(r).has_value());
}

// On the serial line a request may leave type and number at 0 and still reach a unit numbered 9.
// The reply names the unit's real type and number, so the sender can learn them from it.
TEST(GetAllData, SerialRequestWithZeroHeaderIsAnsweredWithLinkFlagZero) {
    MultiviewerDevice d;
    d.number = 9;
    const Handled h = send(d, frame_of(0x00, 0x00, 0, 0x32), Link::serial);
    ASSERT_EQ(h.reply.size(), 669u);
    EXPECT_EQ(h.reply[4], 0xA1);
    EXPECT_EQ(h.reply[5], 9);
    EXPECT_EQ(h.reply[6], 0);
}

// One multiviewer set command: the frame's data and what it must change.
struct SetCase {
    // Becomes part of the test's name through the generator at the end of the table, so it has to
    // be unique there and made of characters GoogleTest accepts.
    const char* name;
    std::uint8_t command;
    // These bytes follow directly on the command byte, from offset 17 of the frame.
    std::vector<std::uint8_t> data;
    std::function<void(MultiviewerDevice&)> expect;  // applies the change to a copy
};

class SetCommand : public testing::TestWithParam<SetCase> {};

// Whole devices are compared, not single fields, so a command that also disturbs a neighbouring
// window or flag fails its case.
TEST_P(SetCommand, ChangesItsFieldAndNothingElseAndTheReadBackShowsIt) {
    const SetCase& c = GetParam();
    MultiviewerDevice before;
    // The number must match the address in the frames below, or they would be ignored. The other
    // values are chosen so that the cases have something to change: restoring defaults has to turn
    // window count 4 into 16, audio source 7 into 1 and border 0 into 1.
    before.number = 2;
    before.resolution_code = 1;
    before.window_count = 4;
    before.audio_source = 7;
    before.border_enable = 0;
    MultiviewerDevice d = before;
    const Handled h = send(d, frame_of(0xA1, 2, 1, c.command, c.data));
    EXPECT_TRUE(h.reply.empty());
    EXPECT_EQ(h.note, "");
    MultiviewerDevice expected = before;
    c.expect(expected);
    // Guards the table itself, since a case that expects the start state would pass even if the
    // command did nothing. UmdTextWindow3Empty, for example, depends on window 3 having a text to
    // begin with.
    EXPECT_NE(expected, before) << "the case must change something";
    EXPECT_EQ(d, expected);
    // The next read-back carries the device as it is now.
    EXPECT_EQ(send(d, frame_of(0xA1, 2, 1, 0x32)).reply,
              build_all_data_reply(expected, Link::network));
}

// Windows count from 1 in the frame and from 0 in the arrays, so window 16 is index 15. In the
// colour commands window 0 stands for all windows, which is why those cases use fill. UMD text
// data is the window, the seven bytes 1 0 1 0 1 0 1, then UTF-16LE units, so 55 5F is U+5F55.
INSTANTIATE_TEST_SUITE_P(
    Table, SetCommand,
    testing::Values(
        SetCase{"Layout8", 0x33, {8}, [](auto& d) { d.window_count = 8; }},
        SetCase{"Source3Window2", 0x34, {3, 2}, [](auto& d) { d.window_source[1] = 3; }},
        SetCase{"Source2Window16", 0x34, {2, 16}, [](auto& d) { d.window_source[15] = 2; }},
        SetCase{"UmdTextWindow16Cam1",
                0x1E,
                {0x10, 1, 0, 1, 0, 1, 0, 1, 'C', 0, 'A', 0, 'M', 0, '1', 0},
                [](auto& d) { d.umd_text[15] = u"CAM1"; }},
        SetCase{"UmdTextWindow3Empty",
                0x1E,
                {3, 1, 0, 1, 0, 1, 0, 1},
                [](auto& d) { d.umd_text[2] = u""; }},
        SetCase{"UmdTextChinese",
                0x1E,
                {1, 1, 0, 1, 0, 1, 0, 1, 0x55, 0x5F},
                [](auto& d) { d.umd_text[0] = u"\u5F55"; }},
        SetCase{"UmdOff", 0x36, {0}, [](auto& d) { d.umd_enable = 0; }},
        SetCase{"UmdTextColourWindow4Red", 0x3B, {4, 2}, [](auto& d) { d.umd_text_color[3] = 2; }},
        SetCase{"UmdBackColourAllYellow", 0x3C, {0, 6}, [](auto& d) { d.umd_back_color.fill(6); }},
        SetCase{"ResolutionTextColourWindow16",
                0x3D,
                {16, 9},
                [](auto& d) { d.resolution_text_color[15] = 9; }},
        SetCase{"ResolutionBackColourAll",
                0x3E,
                {0, 14},
                [](auto& d) { d.resolution_back_color.fill(14); }},
        SetCase{"Resolution720p50", 0x19, {0, 6}, [](auto& d) { d.resolution_code = 6; }},
        SetCase{"ResolutionTextOn", 0x3A, {1}, [](auto& d) { d.resolution_enable = 1; }},
        SetCase{"AudioMeterOff", 0x37, {0}, [](auto& d) { d.audio_meter_enable = 0; }},
        SetCase{"AudioSource16", 0x39, {16}, [](auto& d) { d.audio_source = 16; }},
        SetCase{"RestoreDefaults",
                0x38,
                {0},
                [](auto& d) {
                    // What is not listed must keep its value, the number above all: the read-back
                    // that follows is still addressed to 2 and would go unanswered after a change.
                    d.window_count = 16;
                    d.resolution_code = 7;
                    d.resolution_enable = 0;
                    d.umd_enable = 1;
                    d.audio_meter_enable = 1;
                    d.audio_source = 1;
                    d.border_enable = 1;
                }},
        SetCase{"BorderOn", 0x3F, {1}, [](auto& d) { d.border_enable = 1; }},
        SetCase{"LockOn", 0x50, {1}, [](auto& d) { d.lock = 1; }},
        SetCase{
            "SetIp",
            0x05,
            {192, 168, 1, 20, 255, 255, 0, 0, 192, 168, 1, 1},
            [](auto& d) { d.ip_settings = {192, 168, 1, 20, 255, 255, 0, 0, 192, 168, 1, 1}; }}),
    [](const testing::TestParamInfo<SetCase>& info) { return std::string(info.param.name); });

TEST(SetCommand, SerialFramesWithZeroTypeAndNumberAreAccepted) {
    MultiviewerDevice d;
    d.number = 5;
    send(d, frame_of(0x00, 0x00, 0, 0x33, {10}), Link::serial);
    EXPECT_EQ(d.window_count, 10);
}

// The frame is sound and its type is right, so number 6 against 5 is the sole ground for ignoring
// it. The note is compared exactly because the command log prints it in its line.
TEST(SetCommand, FramesForAnotherDeviceAreIgnored) {
    MultiviewerDevice d;
    d.number = 5;
    const MultiviewerDevice before = d;
    const Handled h = send(d, frame_of(0xA1, 6, 1, 0x33, {10}));
    EXPECT_EQ(d, before);
    EXPECT_EQ(h.note, "addressed to another device");
}

TEST(SetCommand, BadChecksumOrShortDataOrBadWindowChangesNothing) {
    MultiviewerDevice d;
    const MultiviewerDevice before = d;
    Bytes bad = frame_of(0xA1, 1, 1, 0x33, {8});
    // With one data byte at 17, offset 18 is the low checksum byte. The data stays as built and
    // the sum alone is wrong.
    bad[18] ^= 0x01;
    EXPECT_NE(send(d, bad).note.find("bad checksum"), std::string::npos);
    // The four frames are a source without its window, window 17 for a source, window 17 for a
    // colour, and window 0 for a text. Zero selects all windows in a colour command but is refused
    // for a text; the same text data with window 3 is accepted in the table above.
    EXPECT_NE(send(d, frame_of(0xA1, 1, 1, 0x34, {3})).note, "");
    EXPECT_NE(send(d, frame_of(0xA1, 1, 1, 0x34, {3, 17})).note, "");
    EXPECT_NE(send(d, frame_of(0xA1, 1, 1, 0x3B, {17, 2})).note, "");
    EXPECT_NE(send(d, frame_of(0xA1, 1, 1, 0x1E, {0, 1, 0, 1, 0, 1, 0, 1})).note, "");
    EXPECT_EQ(d, before);
}

// Twenty units, a to t, go to window 2. The first sixteen, a to p, are stored and the last four
// are dropped, so an overlong text is shortened and not refused.
TEST(SetCommand, UmdTextLongerThanASlotKeepsSixteenUnits) {
    MultiviewerDevice d;
    std::vector<std::uint8_t> data = {2, 1, 0, 1, 0, 1, 0, 1};
    for (int i = 0; i < 20; ++i) {
        data.push_back(static_cast<std::uint8_t>('a' + i));
        data.push_back(0);
    }
    send(d, frame_of(0xA1, 1, 1, 0x1E, data));
    EXPECT_EQ(d.umd_text[1], u"abcdefghijklmnop");
}

TEST(MatrixSetIp, StoresAddressMaskAndGateway) {
    MatrixDevice m;
    m.number = 3;
    // Four bytes each for address, mask and gateway, in that order. The zero mask and gateway must
    // be stored as given and not replaced by a guess.
    IpSettings ip = {192, 168, 1, 50, 0, 0, 0, 0, 0, 0, 0, 0};
    std::array<std::uint8_t, 32> f{};
    build_set_ip_frame(f, ip, 0x82, 3);
    const Handled h = send(m, Bytes(f.begin(), f.end()));
    EXPECT_TRUE(h.reply.empty());
    EXPECT_EQ(m.ip_settings, ip);
}

// Position i in both arrays is output i + 1 and the value is its input. Where refused is set,
// after repeats before, because a bad text may not change a single route.
struct RouteCase {
    const char* name;
    const char* text;
    std::array<std::uint8_t, 8> before;
    std::array<std::uint8_t, 8> after;
    bool refused;
};

class RoutingText : public testing::TestWithParam<RouteCase> {};

TEST_P(RoutingText, ChangesTheRoutesAsTheTextSays) {
    const RouteCase& c = GetParam();
    MatrixDevice m;
    m.routes = c.before;
    const Handled h = handle_request(m, Request::text(c.text), Link::network);
    EXPECT_TRUE(h.reply.empty());
    EXPECT_EQ(m.routes, c.after);
    // A text gets no reply whether it is taken or not, so the note is what tells a refusal from a
    // success.
    EXPECT_EQ(!h.note.empty(), c.refused) << h.note;
    // And the read-back reports them.
    const Handled rb = handle_request(m, Request::frame(frame_of(0x82, 1, 1, 0x52)), Link::network);
    EXPECT_EQ(Bytes(rb.reply.begin() + 18, rb.reply.begin() + 26),
              Bytes(c.after.begin(), c.after.end()));
}

// The refused texts show that a text counts whole or not at all: 3V0,1. and 3V1,. both name the
// valid output 1, yet it stays on input 1. All#. puts input n on output n, and 3All. puts input 3
// on all eight.
INSTANTIATE_TEST_SUITE_P(
    Table, RoutingText,
    testing::Values(
        RouteCase{"Input3ToOutputs148",
                  "3V1,4,8.",
                  {1, 2, 3, 4, 5, 6, 7, 8},
                  {3, 2, 3, 3, 5, 6, 7, 3},
                  false},
        RouteCase{"Input8ToAllListed",
                  "8V1,2,3,4,5,6,7,8.",
                  {1, 2, 3, 4, 5, 6, 7, 8},
                  {8, 8, 8, 8, 8, 8, 8, 8},
                  false},
        RouteCase{"OneOutput", "2V5.", {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 2, 1, 1, 1}, false},
        RouteCase{"OneToAll", "3All.", {1, 2, 3, 4, 5, 6, 7, 8}, {3, 3, 3, 3, 3, 3, 3, 3}, false},
        RouteCase{"OneToOne", "All#.", {5, 5, 5, 5, 5, 5, 5, 5}, {1, 2, 3, 4, 5, 6, 7, 8}, false},
        RouteCase{"InputNine", "9V1.", {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}, true},
        RouteCase{"OutputZero", "3V0,1.", {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}, true},
        RouteCase{
            "TrailingComma", "3V1,.", {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}, true},
        RouteCase{"NoOutputs", "3V.", {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}, true}),
    [](const testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

TEST(MatrixDevice, MultiviewerCommandsAndFramesForOthersAreIgnored) {
    MatrixDevice m;
    const MatrixDevice before = m;
    // Type and number fit here, so it is the command 0x32 that the matrix does not serve. The next
    // frame is the reverse: 0x05 is a command the matrix knows, and number 2 is what stops it.
    EXPECT_TRUE(send(m, frame_of(0x82, 1, 1, 0x32)).reply.empty());
    EXPECT_EQ(send(m, frame_of(0x82, 2, 1, 0x05, std::vector<std::uint8_t>(12, 9))).note,
              "addressed to another device");
    EXPECT_EQ(m, before);
}

// The fault spoils the bytes that are delivered, while the log entry still gives the reply's 29
// bytes and names the fault in a field of its own.
TEST(DeviceWrapper, RespondLogsTheRequestAndAppliesFaults) {
    auto log = std::make_shared<CommandLog>();
    Device device(MatrixDevice{}, log);
    Faults faults;
    faults.corrupt_checksum = true;
    device.set_faults(faults);
    const auto plan = device.respond(Request::frame(frame_of(0x82, 1, 1, 0x52)), Link::network);
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_TRUE(frame_fault(plan[0].bytes).has_value());
    const auto entries = log->entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].description, "0x52 route read-back");
    EXPECT_EQ(entries[0].reply_size, 29u);
    EXPECT_EQ(entries[0].faults, "checksum corrupted");
}

TEST(DeviceWrapper, RefusedOutputsKeepTheirInputAndTheReadBackSaysSo) {
    auto log = std::make_shared<CommandLog>();
    Device device(MatrixDevice{}, log);
    Faults faults;
    faults.refused_outputs = output_bit(4);
    device.set_faults(faults);

    // The text asks for input 3 on outputs 1, 4 and 8. Outputs 1 and 8 change and 4 stays on input
    // 4, so this refusal is partial, unlike that of a bad text, and the sender learns of it just
    // by reading back.
    EXPECT_TRUE(device.respond(Request::text("3V1,4,8."), Link::network).empty());
    EXPECT_EQ(device.matrix()->routes, (std::array<std::uint8_t, 8>{3, 2, 3, 4, 5, 6, 7, 3}));
    const auto plan = device.respond(Request::frame(frame_of(0x82, 1, 1, 0x52)), Link::network);
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(Bytes(plan[0].bytes.begin() + 18, plan[0].bytes.begin() + 26),
              (Bytes{3, 2, 3, 4, 5, 6, 7, 3}));

    device.respond(Request::text("5All."), Link::serial);
    EXPECT_EQ(device.matrix()->routes, (std::array<std::uint8_t, 8>{5, 5, 5, 4, 5, 5, 5, 5}));
    const auto entries = log->entries();
    ASSERT_EQ(entries.size(), 3u);
    // For a text the entry tells what this text lost; for the read-back below it lists the faults
    // that are set, hence "route" here and "routes" there. The note stays empty because the text
    // itself was valid.
    EXPECT_EQ(entries[0].faults, "route to outputs 4 refused");
    EXPECT_TRUE(entries[0].note.empty());
    // A reply's line names every fault that is set.
    EXPECT_EQ(entries[1].faults, "routes to outputs 4 refused");
    EXPECT_EQ(entries[2].faults, "route to outputs 4 refused");

    // A text that leaves the refused output alone is taken whole, and says nothing.
    device.respond(Request::text("All#."), Link::network);
    EXPECT_EQ(device.matrix()->routes, (std::array<std::uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Output 4 already carries input 4, so All#. asks nothing new of it and there is no refusal to
    // report, though the fault is still set.
    EXPECT_EQ(log->entries().back().faults, "");
}

TEST(DeviceWrapper, RefusedOutputsMeanNothingToAMultiviewer) {
    Device device(MultiviewerDevice{});
    Faults faults;
    faults.refused_outputs = 0xFF;
    device.set_faults(faults);
    // The last comparison holds only if this is a snapshot that does not follow the device's later
    // changes.
    const auto before = device.multiviewer();
    device.respond(Request::frame(frame_of(0xA1, 1, 1, 0x3F, {0})), Link::network);
    EXPECT_EQ(device.multiviewer()->border_enable, 0);
    EXPECT_NE(device.multiviewer(), before);
}

}  // namespace
}  // namespace kv::sim
