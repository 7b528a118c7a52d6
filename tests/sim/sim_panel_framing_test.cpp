// The panel's framing and the simulator's, written apart, meet here: every
// frame the panel's builders make is sound to the simulator and reads back as
// the fields it was built from, and every reply the simulator builds is found
// and taken by the panel's finder and parsers.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "protocol/discovery.h"
#include "protocol/frame.h"
#include "protocol/matrix_texts.h"
#include "protocol/multiview_codec.h"
#include "protocol/route_reply.h"
#include "sim/frame_rules.h"
#include "sim/matrix_device.h"
#include "sim/multiviewer_device.h"
#include "sim/stream_splitter.h"
#include "sim/wire_frame.h"
#include "support/hex.h"

namespace kv::sim {
namespace {

using kv::test::from_hex;

// ---- the panel's frames, as the simulator reads them ------------------------

constexpr FrameHeader kUnitOnLan{0xA1, 0x02, 1};
// The address bytes that frames carry in the serial rows; the simulator must read them back as
// zeros and not fill in a real type or number.
constexpr FrameHeader kUnitOnLine{0x00, 0x00, 0};  // a serial search leaves 00 00

// One frame from a panel builder beside the fields the simulator must find in it. The expected
// values are written out by hand and not taken from the builder, so an error in the builder cannot
// confirm itself.
struct PanelFrameCase {
    const char* name;  // type, number and link, command, data, as the simulator reads them
    // The frame is built when the test runs and not while the table is set up, so a builder that
    // fails does so inside its own case.
    std::function<Bytes()> build;
    std::uint8_t type, number, link, command;
    const char* data;

    // GoogleTest finds this by argument-dependent lookup and prints the case by name. Without it a
    // failure would show the raw bytes of the struct.
    friend void PrintTo(const PanelFrameCase& c, std::ostream* out) { *out << c.name; }
};

class PanelFramesToTheSimulator : public testing::TestWithParam<PanelFrameCase> {};

// Sends each frame down both ways in: decoded whole, as a datagram arrives, and fed to the stream
// splitter, as serial bytes arrive.
TEST_P(PanelFramesToTheSimulator, AreSoundAndReadAsBuilt) {
    const PanelFrameCase& c = GetParam();
    const Bytes f = c.build();
    // The soundness check comes first, so a wrong length or checksum is reported as such and not
    // just as a field that differs.
    EXPECT_EQ(frame_fault(f), std::nullopt);
    EXPECT_EQ(decode_frame(f), (WireFrame{c.type, c.number, c.link, c.command, from_hex(c.data)}));
    // Over the serial line it is cut out as one frame, nothing before or after.
    StreamSplitter splitter;
    const std::vector<Request> requests = splitter.feed(f);
    // The next two checks index the first request, so an empty list has to end the test here.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, RequestKind::frame);
    // The splitter hands over the frame's bytes unchanged. The row with A5 6C in its data matters
    // most here: the second head must not start a new frame.
    EXPECT_EQ(requests[0].bytes, f);
    // Bytes left behind would be joined to the next request on the line and spoil it.
    EXPECT_EQ(splitter.pending(), 0u);
}

// The builder fills an array of fixed size that its caller owns, so this wraps it to return Bytes
// like the other builders in the table. Twelve bytes of settings bring the frame to 32.
Bytes panel_set_ip_frame() {
    std::array<std::uint8_t, frame::kSetIpLength> out{};
    build_set_ip_frame(out, {192, 168, 1, 10, 255, 255, 255, 0, 192, 168, 1, 1}, 0x82, 0x03);
    return Bytes(out.begin(), out.end());
}

// A text of odd length: the last byte is half a unit and stays home.
Bytes panel_umd_text_of_odd_bytes() {
    // The buffer can be longer than the frame, so the returned length decides how much of it is
    // copied.
    UmdTextFrame out{};
    const std::uint8_t text[] = {'C', 0, 'A', 0, 'M'};
    // Of the five text bytes, the lone 4D is dropped and 43 00 41 00 is sent. With the window and
    // the seven fixed bytes that makes 12 data bytes and a frame of 32, whose length and checksum
    // must describe the shortened text.
    const std::size_t length =
        build_umd_text_frame(out, text, sizeof text, 0xA1, 0x02, 1, 3).value();
    return Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(length));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, PanelFramesToTheSimulator,
    testing::Values(
        PanelFrameCase{"820301_1E_010203",
                       [] {
                           // Command 1E with data that is no UMD text: the general builder frames
                           // what it is given and does not look at its meaning.
                           const std::uint8_t data[] = {1, 2, 3};
                           return build_frame(0x82, 0x03, 1, 0x1E, data, sizeof data);
                       }, 0x82, 0x03, 1, 0x1E, "01 02 03"},
        PanelFrameCase{"81FF01_FF_DiscoveryOnLan",
                       [] { return build_discovery_request(1); }, 0x81, 0xFF, 1, 0xFF, ""},
        PanelFrameCase{"81FF00_FF_DiscoveryOnLine",
                       [] { return build_discovery_request(0); }, 0x81, 0xFF, 0, 0xFF, ""},
        PanelFrameCase{"820101_52_RouteReadBackOnLan",
                       [] { return route_read_back_frame(1); }, 0x82, 0x01, 1, 0x52, ""},
        PanelFrameCase{"820100_52_RouteReadBackOnLine",
                       [] { return route_read_back_frame(0); }, 0x82, 0x01, 0, 0x52, ""},
        PanelFrameCase{"820301_05_C0A8010AFFFFFF00C0A80101",
                       panel_set_ip_frame, 0x82, 0x03, 1, 0x05,
                       "C0 A8 01 0A FF FF FF 00 C0 A8 01 01"},
        PanelFrameCase{"A10201_32_GetAllData",
                       [] { return build_get_all_data_request(kUnitOnLan); },
                       0xA1, 0x02, 1, 0x32, ""},
        PanelFrameCase{"000000_32_GetAllDataOnLine",
                       [] { return build_get_all_data_request(kUnitOnLine); },
                       0x00, 0x00, 0, 0x32, ""},
        PanelFrameCase{"A10201_33_09",
                       [] { return build_set_layout_frame(kUnitOnLan, 9); },
                       0xA1, 0x02, 1, 0x33, "09"},
        PanelFrameCase{"000000_34_0503",
                       [] { return build_window_source_frame(kUnitOnLine, 5, 3); },
                       0x00, 0x00, 0, 0x34, "05 03"},
        PanelFrameCase{"A10201_1E_02_01000100010001_43004100_4D003100",
                       [] { return build_umd_text_frame(kUnitOnLan, 2, u"CAM1").frame; },
                       0xA1, 0x02, 1, 0x1E, "02 01 00 01 00 01 00 01 43 00 41 00 4D 00 31 00"},
        // U+6CA5 puts A5 6C inside the data, a frame head look-alike.
        PanelFrameCase{"A10201_1E_10_01000100010001_A56C",
                       [] { return build_umd_text_frame(kUnitOnLan, 16, u"\u6CA5").frame; },
                       0xA1, 0x02, 1, 0x1E, "10 01 00 01 00 01 00 01 A5 6C"},
        PanelFrameCase{"A10201_1E_01_01000100010001_SixteenUnitsOfSeventeen",
                       [] {
                           // Seventeen letters, A to Q, go in and Q is dropped. Sixteen units are
                           // 32 bytes, with the eight bytes before them 40 bytes of data, so the
                           // frame is 60 bytes long.
                           return build_umd_text_frame(kUnitOnLan, 1, u"ABCDEFGHIJKLMNOPQ").frame;
                       },
                       0xA1, 0x02, 1, 0x1E,
                       "01 01 00 01 00 01 00 01 41 00 42 00 43 00 44 00 45 00 46 00 47 00 48 00 "
                       "49 00 4A 00 4B 00 4C 00 4D 00 4E 00 4F 00 50 00"},
        PanelFrameCase{"A10201_1E_03_01000100010001_43004100",
                       panel_umd_text_of_odd_bytes, 0xA1, 0x02, 1, 0x1E,
                       "03 01 00 01 00 01 00 01 43 00 41 00"},
        PanelFrameCase{"A10201_36_01",
                       [] { return build_umd_enable_frame(kUnitOnLan, 1); },
                       0xA1, 0x02, 1, 0x36, "01"},
        PanelFrameCase{"A10201_3B_0007",
                       [] { return build_umd_text_color_frame(kUnitOnLan, 0, 7); },
                       0xA1, 0x02, 1, 0x3B, "00 07"},
        PanelFrameCase{"000000_3C_0402",
                       [] { return build_umd_back_color_frame(kUnitOnLine, 4, 2); },
                       0x00, 0x00, 0, 0x3C, "04 02"},
        PanelFrameCase{"A10201_3D_100F",
                       [] { return build_resolution_text_color_frame(kUnitOnLan, 16, 15); },
                       0xA1, 0x02, 1, 0x3D, "10 0F"},
        PanelFrameCase{"A10201_3E_0100",
                       [] { return build_resolution_back_color_frame(kUnitOnLan, 1, 0); },
                       0xA1, 0x02, 1, 0x3E, "01 00"},
        PanelFrameCase{"A10201_19_000B",
                       [] { return build_resolution_type_frame(kUnitOnLan, 11); },
                       0xA1, 0x02, 1, 0x19, "00 0B"},
        PanelFrameCase{"A10201_3A_00",
                       [] { return build_resolution_enable_frame(kUnitOnLan, 0); },
                       0xA1, 0x02, 1, 0x3A, "00"},
        PanelFrameCase{"A10201_37_01",
                       [] { return build_audio_meter_frame(kUnitOnLan, 1); },
                       0xA1, 0x02, 1, 0x37, "01"},
        PanelFrameCase{"000000_39_0C",
                       [] { return build_audio_source_frame(kUnitOnLine, 12); },
                       0x00, 0x00, 0, 0x39, "0C"},
        PanelFrameCase{"A10201_38_00",
                       [] { return build_set_default_frame(kUnitOnLan); },
                       0xA1, 0x02, 1, 0x38, "00"},
        PanelFrameCase{"A10201_3F_00",
                       [] { return build_border_frame(kUnitOnLan, 0); },
                       0xA1, 0x02, 1, 0x3F, "00"},
        PanelFrameCase{"A10201_50_01",
                       [] { return build_lock_frame(kUnitOnLan, 1); },
                       0xA1, 0x02, 1, 0x50, "01"}),
    [](const testing::TestParamInfo<PanelFrameCase>& info) {
        return std::string(info.param.name);
    });
// clang-format on

// ---- the simulator's replies, as the panel reads them -----------------------

// The panel's own sum over everything before the checksum agrees with it.
void expect_panel_sum_holds(const Bytes& f) {
    // Guards the subtractions below, which would wrap round on a frame shorter than three bytes. A
    // failed ASSERT in a helper leaves just the helper, so the calling test carries on with its
    // own checks.
    ASSERT_GE(f.size(), frame::kMinLength);
    // The last three bytes are checksum low, checksum high and the end byte, and none of them is
    // part of the sum. A sum of 0x038D has to appear as 8D 03.
    const std::uint16_t sum = frame_sum(f.data(), f.size() - 3);
    EXPECT_EQ(f[f.size() - 3], sum & 0xFF);
    EXPECT_EQ(f[f.size() - 2], sum >> 8);
}

// The name is a std::string so that it can be turned into the bytes the simulator sends and also
// compared directly with the names the panel returns.
struct DiscoveryReplyCase {
    const char* name;
    std::uint8_t type, number;
    std::string device_name;
    Link link;

    friend void PrintTo(const DiscoveryReplyCase& c, std::ostream* out) { *out << c.name; }
};

class SimDiscoveryRepliesToThePanel : public testing::TestWithParam<DiscoveryReplyCase> {};

// Takes one reply through the panel's separate readers: the datagram check, the frame finder and
// the two name readers, one for a network and one for the serial line. They must agree whichever
// link the reply was built for.
TEST_P(SimDiscoveryRepliesToThePanel, AreFoundAndNameTheDevice) {
    const DiscoveryReplyCase& c = GetParam();
    const Bytes f = build_discovery_reply(
        c.type, c.number, Bytes(c.device_name.begin(), c.device_name.end()), c.link);
    expect_panel_sum_holds(f);
    EXPECT_TRUE(is_frame_datagram(f.data(), f.size()));
    std::uint8_t seen_type = 0;
    const auto found = find_frame(f.data(), f.size(), seen_type);
    // Ends the test when nothing was found, since the lines below dereference the result.
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->position, 0u);
    // The length has to cover the whole reply. A finder that stopped at the first AE would cut the
    // last row inside its name, which holds A5 6C AE.
    EXPECT_EQ(found->length, f.size());
    EXPECT_EQ(found->command, command::kDiscovery);
    EXPECT_EQ(found->device_type, c.type);
    EXPECT_EQ(f[frame::kDeviceNumberAt], c.number);
    EXPECT_EQ(f[frame::kLinkFlagAt], c.link == Link::network ? 1 : 0);
    // Exactly one name must come out. A head inside the name must not produce a second entry.
    EXPECT_EQ(discovery_names(f.data(), f.size()), std::vector<std::string>{c.device_name});
    EXPECT_EQ(serial_discovery_name(f.data(), f.size()), c.device_name);
}

// The case names begin with the first reply bytes, and bytes 2 and 3 are the length: 24 plus the
// name. MULTIVIEW and SWITCHER7 have nine letters, so 33 or 21 00, and the three-byte name gives
// 27 or 1B 00.
INSTANTIATE_TEST_SUITE_P(
    Table, SimDiscoveryRepliesToThePanel,
    testing::Values(
        DiscoveryReplyCase{"A56C1A00_820301_AB", 0x82, 0x03, "AB", Link::network},
        DiscoveryReplyCase{"A56C2100_A10100_MULTIVIEW", 0xA1, 0x01, "MULTIVIEW", Link::serial},
        DiscoveryReplyCase{"A56C2100_8209_SWITCHER7", 0x82, 0x09, "SWITCHER7", Link::network},
        // A head and an end byte inside the name change nothing.
        DiscoveryReplyCase{"A56C1B00_8201_A56CAE", 0x82, 0x01, "\xA5\x6C\xAE", Link::serial}),
    [](const testing::TestParamInfo<DiscoveryReplyCase>& info) {
        return std::string(info.param.name);
    });

// Routes as the device stores them, entry i for output i + 1. They need not be valid inputs, as
// the last row of the table shows.
struct RouteReplyCase {
    const char* name;
    std::array<std::uint8_t, 8> routes;
    Link link;

    friend void PrintTo(const RouteReplyCase& c, std::ostream* out) { *out << c.name; }
};

class SimRouteRepliesToThePanel : public testing::TestWithParam<RouteReplyCase> {};

// The panel reads route replies with a parser of their own and does not get them from find_frame.
// Both sides are checked here: the parser takes the reply, and the finder passes over it without
// losing its place.
TEST_P(SimRouteRepliesToThePanel, AreTakenWithEveryRoute) {
    MatrixDevice m;
    m.routes = GetParam().routes;
    const Bytes f = build_route_reply(m, GetParam().link);
    ASSERT_EQ(f.size(), kv::route_reply::kLength);
    expect_panel_sum_holds(f);
    EXPECT_TRUE(is_route_reply(f.data(), f.size()));
    const auto routes = parse_route_reply(f.data(), f.size());
    ASSERT_TRUE(routes.has_value());
    // Values are handed on as received. In the NoneReported row, 0, 9 and FF are no inputs from 1
    // to 8, yet the parser neither refuses nor alters them, so judging them is left to its caller.
    EXPECT_EQ(*routes, m.routes);
    // The serial finder steps over it to the reply it waits for, seeing its type.
    Bytes line = f;
    // A get-all-data reply is one the finder does return, which makes it a fitting target behind
    // the route reply.
    const Bytes next = build_all_data_reply(MultiviewerDevice{}, GetParam().link);
    line.insert(line.end(), next.begin(), next.end());
    std::uint8_t seen_type = 0;
    // Alone, the route reply gives no result, but the finder still reports the type it saw.
    // seen_type starts at 0, so the next check fails if the finder leaves it untouched.
    EXPECT_FALSE(find_frame(f.data(), f.size(), seen_type).has_value());
    EXPECT_EQ(seen_type, m.type);
    const auto found = find_frame(line.data(), line.size(), seen_type);
    ASSERT_TRUE(found.has_value());
    // The find must start right behind the route reply, at 29, so the finder stepped over the
    // whole frame and did not stop inside it.
    EXPECT_EQ(found->position, f.size());
    EXPECT_EQ(found->command, command::kGetAllData);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SimRouteRepliesToThePanel,
    testing::Values(RouteReplyCase{"OneToOneOnLan", {1, 2, 3, 4, 5, 6, 7, 8}, Link::network},
                    RouteReplyCase{"MixedOnLine", {3, 3, 1, 8, 2, 2, 5, 4}, Link::serial},
                    RouteReplyCase{"NoneReported", {0, 9, 0xFF, 0, 0, 0, 0, 0}, Link::network}),
    [](const testing::TestParamInfo<RouteReplyCase>& info) {
        return std::string(info.param.name);
    });

// A unit whose settings are unlike one another, so that fields swapped between the simulator's
// builder and the panel's parser show up. Flags are mixed, and each table runs by its own formula:
// for window 1 the source is 16 and the four colours are 0, 15, 3 and 9.
MultiviewerDevice unit_in_use() {
    MultiviewerDevice d;
    d.number = 4;
    d.window_count = 9;
    d.resolution_code = 14;
    d.umd_enable = 0;
    d.audio_meter_enable = 0;
    d.audio_source = 12;
    d.resolution_enable = 1;
    // Five units, three of them outside ASCII, so both bytes of a unit matter and the length byte
    // must be 10 and not 5.
    d.umd_text[0] = u"演播室 1";
    d.umd_text[2] = u"\u6CA5\u6CA5";  // A5 6C A5 6C in the data
    d.umd_text[3] = u"";
    // Sixteen units fill the last slot to its end, right before the window sources, where a slot
    // size that is off by one would do damage.
    d.umd_text[15] = u"0123456789ABCDEF";
    for (std::size_t k = 0; k < kWindows; ++k) {
        d.window_source[k] = static_cast<std::uint8_t>(16 - k);
        d.umd_text_color[k] = static_cast<std::uint8_t>(k);
        d.umd_back_color[k] = static_cast<std::uint8_t>(15 - k);
        d.resolution_text_color[k] = static_cast<std::uint8_t>((k + 3) % 16);
        d.resolution_back_color[k] = static_cast<std::uint8_t>((k + 9) % 16);
    }
    d.border_enable = 0;
    d.lock = 1;
    return d;
}

// The unit is held by value, so each case has its own copy and the shared setup functions leave
// nothing behind between cases.
struct AllDataReplyCase {
    const char* name;
    MultiviewerDevice unit;
    Link link;

    friend void PrintTo(const AllDataReplyCase& c, std::ostream* out) { *out << c.name; }
};

class SimAllDataRepliesToThePanel : public testing::TestWithParam<AllDataReplyCase> {};

// A round trip through two separate implementations: the simulator lays the device out as bytes,
// the panel's finder locates them and the panel's parser must recover each setting.
TEST_P(SimAllDataRepliesToThePanel, AreFoundAndReadFieldForField) {
    const MultiviewerDevice& d = GetParam().unit;
    const Bytes f = build_all_data_reply(d, GetParam().link);
    expect_panel_sum_holds(f);
    EXPECT_TRUE(is_frame_datagram(f.data(), f.size()));
    // Behind noise with a stray head, as a serial line may bring it.
    Bytes line = from_hex("00 A5 A5 6C 11");
    // Five bytes of noise. The lone A5 is no head, but A5 6C 11 is one, and with the A5 of the
    // real frame it announces a length of 0xA511, or 42257, far more than the 674 bytes present.
    // The finder has to give that head up and go on to position 5.
    const std::size_t at = line.size();
    line.insert(line.end(), f.begin(), f.end());
    std::uint8_t seen_type = 0;
    const auto found = find_frame(line.data(), line.size(), seen_type);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->position, at);
    EXPECT_EQ(found->length, f.size());
    EXPECT_EQ(found->command, command::kGetAllData);
    EXPECT_EQ(found->device_type, d.type);

    // The parser gets the bare frame and not the noisy line, since its offsets count from the
    // first byte of the frame.
    const auto reply = parse_all_data_reply(f.data(), f.size());
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->window_count, d.window_count);
    EXPECT_EQ(reply->resolution_code, d.resolution_code);
    EXPECT_EQ(reply->umd_enable, d.umd_enable);
    EXPECT_EQ(reply->audio_meter_enable, d.audio_meter_enable);
    EXPECT_EQ(reply->audio_source, d.audio_source);
    EXPECT_EQ(reply->resolution_enable, d.resolution_enable);
    for (std::size_t k = 0; k < kWindows; ++k) {
        // Each text comes back as an optional. An empty text, as in window 4 of the unit in use,
        // must be a present but empty string and not a missing value.
        EXPECT_EQ(reply->umd_text[k], std::optional<std::u16string>(d.umd_text[k])) << k;
    }
    // The arrays are compared whole, so all sixteen windows are covered at once.
    EXPECT_EQ(reply->window_source, d.window_source);
    EXPECT_EQ(reply->border_enable, d.border_enable);
    EXPECT_EQ(reply->lock_state, d.lock);
    EXPECT_EQ(reply->umd_text_color, d.umd_text_color);
    EXPECT_EQ(reply->umd_back_color, d.umd_back_color);
    EXPECT_EQ(reply->resolution_text_color, d.resolution_text_color);
    EXPECT_EQ(reply->resolution_back_color, d.resolution_back_color);
}

// Both units are sent over both links. The factory unit shows that the default texts and colours
// pass too, and the unit in use brings the empty, full and look-alike texts.
INSTANTIATE_TEST_SUITE_P(
    Table, SimAllDataRepliesToThePanel,
    testing::Values(AllDataReplyCase{"FactoryUnitOnLan", MultiviewerDevice{}, Link::network},
                    AllDataReplyCase{"FactoryUnitOnLine", MultiviewerDevice{}, Link::serial},
                    AllDataReplyCase{"UnitInUseOnLan", unit_in_use(), Link::network},
                    AllDataReplyCase{"UnitInUseOnLine", unit_in_use(), Link::serial}),
    [](const testing::TestParamInfo<AllDataReplyCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace
}  // namespace kv::sim
