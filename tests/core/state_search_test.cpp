#include <gtest/gtest.h>

#include "app/device_search.h"
#include "app/selected_session.h"
#include "protocol/commands.h"
#include "protocol/discovery.h"
#include "protocol/serial_replies.h"
#include "session/serial_rx.h"
#include "support/hex.h"
#include "support/recorders.h"

namespace kv {
namespace {

using test::from_hex;

// The 26-byte reply of a switcher named AB, number 3; checksum bytes filled in.
Bytes reply_ab() {
    Bytes f =
        from_hex("A5 6C 1A 00 82 03 01 00 00 00 00 00 00 00 00 00 FF 00 41 42 2D 00 2D 00 00 AE");
    // The sum covers the 23 bytes before the checksum, so the name and marker must already be in
    // place. It comes to 0x038D and is stored low byte first: 8D at 23, 03 at 24.
    const std::uint16_t sum = frame_sum(f.data(), f.size() - 3);
    f[23] = sum & 0xFF;
    f[24] = sum >> 8;
    return f;
}

Bytes discovery_reply(std::uint8_t type, const std::string& name_area) {
    // The extra leading zero fills byte 17, right after the head and command (0..16), so name_area
    // starts at byte 18, where names are read. An area of 4 characters gives 5 data bytes and a
    // frame of 17 + 5 + 3 = 25.
    Bytes data(1 + name_area.size(), 0);
    std::copy(name_area.begin(), name_area.end(), data.begin() + 1);
    return build_frame(type, 0x01, 0, command::kDiscovery, data.data(), data.size());
}

TEST(DiscoveryRequest, IsTheFixedTwentyBytesOnEachLink) {
    EXPECT_EQ(build_discovery_request(1),
              from_hex("A5 6C 14 00 81 FF 01 00 00 00 00 00 00 00 00 00 FF A5 03 AE"));
    // The link number is byte 6 and counts in the sum, so going from 1 to 0 also lowers the
    // checksum from 0x03A5 to 0x03A4.
    EXPECT_EQ(build_discovery_request(0),
              from_hex("A5 6C 14 00 81 FF 00 00 00 00 00 00 00 00 00 00 FF A4 03 AE"));
}

TEST(DiscoveryNames, ReadsEachMarkedNameFromByte18) {
    const Bytes ab = reply_ab();
    EXPECT_EQ(discovery_names(ab.data(), ab.size()), std::vector<std::string>{"AB"});

    const Bytes two = discovery_reply(0x82, "CAM-x-ONE-y-");
    // A marker is '-', one byte of any value, '-'. Each marker yields the text from byte 18 up to
    // its first dash, so the second name still contains the first marker. The serial reader
    // returns the one that ends at the last marker.
    EXPECT_EQ(discovery_names(two.data(), two.size()),
              (std::vector<std::string>{"CAM", "CAM-x-ONE"}));
    EXPECT_EQ(serial_discovery_name(two.data(), two.size()), std::string("CAM-x-ONE"));

    const Bytes none = discovery_reply(0x82, "NONAME");
    EXPECT_TRUE(discovery_names(none.data(), none.size()).empty());
    EXPECT_FALSE(serial_discovery_name(none.data(), none.size()));
}

TEST(DiscoveryNames, AnyByteValueIsPartOfTheName) {
    // The explicit length 7 is needed: without it the string would stop at its zero byte and hold
    // just the FF.
    const std::string weird = std::string("\xFF\x00\x80%s%n", 7) + "-!-";
    const Bytes f = discovery_reply(0x82, weird);
    const auto names = discovery_names(f.data(), f.size());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], std::string("\xFF\x00\x80%s%n", 7));
}

// A checksum byte of 0x2D two bytes after a '-' must not add a name.
TEST(DiscoveryNames, MarkersOnlyCountInsideTheDataField) {
    // Data field: 00 'A' 'B' '-' 'x'; the '-' at 20 and the checksum's low byte at 22.
    Bytes f = discovery_reply(0x82, "AB-x");
    // The overwrite below relies on this size: the checksum of a 25-byte frame starts at 25 - 3 =
    // 22.
    ASSERT_EQ(f.size(), 25u);
    f[22] = '-';
    EXPECT_TRUE(discovery_names(f.data(), f.size()).empty());
    EXPECT_FALSE(serial_discovery_name(f.data(), f.size()));
    // One more data byte and the same marker lies inside the data field.
    const Bytes inside = discovery_reply(0x82, "AB-x-");
    EXPECT_EQ(discovery_names(inside.data(), inside.size()), std::vector<std::string>{"AB"});
}

TEST(DiscoveryNames, ShortAndEmptyFramesGiveNothing) {
    // With dashes throughout, a reader that ignored the length would find markers at once. Even 22
    // bytes leave only 17 and 18 for data, too few for a three-byte marker from 18 on. At length
    // 0, data() may be null.
    for (std::size_t length : {0u, 5u, 20u, 22u}) {
        Bytes f(length, '-');
        EXPECT_TRUE(discovery_names(f.data(), f.size()).empty()) << length;
    }
}

// The serial line's reply buffer, on no port.
struct Line {
    Services services;
    SerialLine line{services};

    void append(const Bytes& bytes) {
        append_serial_rx(line.rx(), line.rx_count(), bytes.data(), bytes.size());
    }
    std::optional<SerialReply> scan(SerialReplyKind want) {
        return scan_serial_replies(line.rx().data(), line.rx_count(), want);
    }
};

// Hundreds of markers in one reply: one serial device, its name to the last marker.
TEST(SerialReplies, OneReplyIsOneDeviceHoweverManyMarkers) {
    Line s;
    std::string area;
    for (int i = 0; i < 300; ++i)
        area += "-x";
    area += "-";
    const Bytes f = discovery_reply(0xA1, area);
    s.append(f);
    const auto found = s.scan(SerialReplyKind::Discovery);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->frame.device_type, 0xA1);
    EXPECT_EQ(found->name.size(), area.size() - 3);
}

TEST(SerialReplies, StepsOverFramesTheCallerCannotUse) {
    Line s;
    const Bytes echo = build_discovery_request(0);  // our own request
    const Bytes foreign_all =
        build_frame(0x82, 1, 0, 0x32, nullptr, 0);  // 0x32 not from a multiviewer
    const Bytes good = discovery_reply(0xA1, "MV16-1-");
    for (const Bytes* part : {&echo, &foreign_all, &good}) {
        s.append(*part);
    }
    const auto found = s.scan(SerialReplyKind::Discovery);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->frame.position, echo.size() + foreign_all.size());
    EXPECT_EQ(found->name, "MV16");
    // The type is the accepted reply's, not the last head the finder passed.
    EXPECT_EQ(found->frame.device_type, 0xA1);

    EXPECT_FALSE(s.scan(SerialReplyKind::AllData));
}

TEST(SerialReplies, GetAllDataOnlyFromAMultiviewer) {
    Line s;
    std::vector<std::uint8_t> body(649, 0x2D);  // text bytes that look like markers and heads
    body[10] = 0xA5;
    body[11] = 0x6C;
    const Bytes foreign = build_frame(0x82, 1, 0, 0x32, body.data(), 10);
    const Bytes all = build_frame(0xA1, 1, 0, 0x32, body.data(), body.size());
    s.append(foreign);
    s.append(all);
    const auto found = s.scan(SerialReplyKind::AllData);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->frame.position, foreign.size());
    EXPECT_EQ(found->frame.length, 669u);
    EXPECT_FALSE(s.scan(SerialReplyKind::Discovery));
}

// Our own get-all-data request echoed on the line carries no data: a request,
// never a reply, even with a multiviewer's type in its head.
TEST(SerialReplies, AnEchoedGetAllDataRequestIsNotAReply) {
    Line s;
    const Bytes echo = build_frame(0xA1, 1, 0, 0x32, nullptr, 0);
    std::vector<std::uint8_t> body(649, 0);
    body[1] = 16;
    const Bytes all = build_frame(0xA1, 1, 0, 0x32, body.data(), body.size());
    s.append(echo);
    EXPECT_FALSE(s.scan(SerialReplyKind::AllData));
    s.append(all);
    const auto found = s.scan(SerialReplyKind::AllData);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->frame.position, echo.size());
}

TEST(ListSelection, OnlyListedDevicesCanBeSelected) {
    MainState s;
    s.m_found_count = 2;
    struct Row {
        int position, index;
    };
    // The rows share one state, so the -1 right after index 1 shows that a position outside 0..1
    // clears the selection and does not keep the old one.
    for (const Row& r : {Row{0, 0}, Row{1, 1}, Row{2, -1}, Row{-1, -1}, Row{300, -1}}) {
        select_list_entry(s, r.position);
        EXPECT_EQ(s.m_device_index, r.index) << r.position;
    }
    s.m_found_count = 0;  // the list shows "No Device Found"
    select_list_entry(s, 0);
    EXPECT_EQ(s.m_device_index, -1);
}

TEST(PageChoice, FollowsTheSelectedDevicesType) {
    struct Row {
        std::int32_t mode;
        std::uint8_t record_type, serial_type;
        PageChoice expected;
    };
    const Row rows[] = {
        {kModeNetwork, 0x82, 0x00, PageChoice::Matrix},
        {kModeNetwork, 0x81, 0x00, PageChoice::Matrix},
        {kModeNetwork, 0xA1, 0x00, PageChoice::Multiviewer},
        {kModeNetwork, 0x55, 0x00, PageChoice::NoPage},
        {kModeSerial, 0x00, 0xA1, PageChoice::Multiviewer},
        {kModeSerial, 0x00, 0x82, PageChoice::Matrix},
        {kModeSerial, 0x82, 0x00, PageChoice::NoPage},
        {7, 0x82, 0x82, PageChoice::NoPage},
    };
    for (const Row& r : rows) {
        Services services;
        Links links{services};
        DeviceSessions sessions{links};
        MainState s;
        s.m_eState = r.mode;
        s.m_device_list[0].device_type = r.record_type;
        s.m_serial_device_type = r.serial_type;
        s.m_device_index = 0;
        s.matrix_page.m_matrix_lock = -1;
        // A mode that names no link has no selected unit to reset.
        DeviceSession* selected = selected_session(s, sessions);
        if (selected != nullptr) {
            selected->multiviewer.umd_display = 9;
        }
        EXPECT_EQ(prepare_device_page(s, true, links, selected), r.expected)
            << r.mode << " " << int(r.record_type);
        EXPECT_EQ(s.matrix_page.m_matrix_lock, 0);
        if (selected != nullptr) {
            EXPECT_EQ(selected->multiviewer, MultiviewUnit{}) << r.mode;
        }
    }
}

TEST(PageChoice, NothingSelectedOrNothingListedLeavesEverything) {
    test::TraceCapture traces;
    Services services;
    Links links{services};
    DeviceSessions sessions{links};
    MainState s;
    s.matrix_page.m_matrix_lock = -1;
    s.m_extras.take.open = {0, 4, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(prepare_device_page(s, true, links, selected_session(s, sessions)),
              PageChoice::Unchanged);
    s.m_device_index = 0;
    DeviceSession* selected = selected_session(s, sessions);
    selected->multiviewer.umd_display = 9;
    EXPECT_EQ(prepare_device_page(s, false, links, selected), PageChoice::Unchanged);
    EXPECT_EQ(s.matrix_page.m_matrix_lock, -1);
    EXPECT_EQ(selected->multiviewer.umd_display, 9);
    EXPECT_EQ(s.m_extras.take.open, (RouteExpectation{0, 4, 0, 0, 0, 0, 0, 0}))
        << "the routes still being checked are kept";
    EXPECT_TRUE(traces.lines().empty());
}

TEST(SelectedDevice, ASerialSelectionIsTheSerialRecordNeverALanRecord) {
    MainState s;
    s.m_device_list[0].set_address_text("192.168.1.20");
    s.m_device_list[0].device_type = 0x82;
    s.m_device_list_source = DeviceListSource::Serial;
    s.m_device_index = 0;
    // The LAN record at index 0 is filled in on purpose: the pointer must still be the serial
    // record, whose address and type were never set.
    const DeviceRecord* d = selected_device(s);
    ASSERT_EQ(d, &s.m_serial_device);
    EXPECT_TRUE(d->address_text().empty());
    EXPECT_EQ(d->device_type, 0);
    // With the serial source, index 0 is the one valid selection.
    s.m_device_index = 1;
    EXPECT_EQ(selected_device(s), nullptr);
}

}  // namespace
}  // namespace kv
