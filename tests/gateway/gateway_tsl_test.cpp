// TSL UMD labels through the gateway to the simulated multiviewer: v5.0 over
// UDP and TCP, v3.1, repeats and bad packets, byte-exact at the unit.
#include <gtest/gtest.h>

#include <QUdpSocket>
#include <algorithm>

#include "gateway_rig.h"
#include "protocol/commands.h"
#include "protocol/multiview_codec.h"
#include "support/hex.h"
#include "tsl_umd/tsl_packet.h"

namespace kv::gateway_test {
namespace {

// The UMD text frame the unit at 127.0.0.3 should receive.
std::string umd_frame(std::uint8_t window, std::u16string_view text) {
    const FrameHeader header{device_type::kMultiviewer, 1, link_flag::kNetwork};
    return test::to_hex(build_umd_text_frame(header, window, text).frame);
}

std::vector<std::uint8_t> v5(std::uint16_t screen, std::uint16_t index, std::u16string text,
                             tsl::Tally tally = tsl::Tally::Off) {
    tsl::V5Packet packet;
    packet.screen = screen;
    tsl::DisplayMessage message;
    message.index = index;
    message.text = std::move(text);
    message.text_tally = tally;
    packet.messages.push_back(message);
    return tsl::build_v5(packet, /*utf16=*/true);
}

// 18 bytes: 0x80 + address, the tallies and brightness, 16 text bytes.
std::vector<std::uint8_t> v31(std::uint8_t address, const std::string& text) {
    std::vector<std::uint8_t> packet{static_cast<std::uint8_t>(0x80 + address), 0x30};
    for (std::size_t i = 0; i < 16; ++i) {
        packet.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ');
    }
    return packet;
}

struct TslRig {
    // `top`: JSON members added to the configuration.
    explicit TslRig(const std::string& top = "") {
        sim = std::make_unique<Simulator>(std::vector<std::string>{
            "--multiviewer", "--udp", "127.0.0.3:" + std::to_string(device_port)});
        gateway = std::make_unique<Gateway>(
            R"({"multiviewers": [{"name": "wall", "ip": "127.0.0.3"}], "local_port": 0,
                "device_port": )" +
            std::to_string(device_port) + R"(, "tsl": {"v5_udp_port": )" + std::to_string(v5_udp) +
            R"(, "v5_tcp_port": )" + std::to_string(v5_tcp) + R"(, "v31_udp_port": )" +
            std::to_string(v31_udp) +
            R"(, "screens": [{"screen": 0, "multiviewer": "wall", "index_offset": 0}],
                "text_tally": {"red": {"text": "White", "back": "Red"}},
                "v31": {"multiviewer": "wall", "address_offset": 0}})" +
            (top.empty() ? "" : ", " + top) + "}");
        ready = gateway->wait_log("multiviewer wall at 127.0.0.3: read back");
    }

    void send_udp(int port, const std::vector<std::uint8_t>& bytes) {
        send_udp(sender, port, bytes);
    }
    static void send_udp(QUdpSocket& sender, int port, const std::vector<std::uint8_t>& bytes) {
        sender.writeDatagram(reinterpret_cast<const char*>(bytes.data()),
                             static_cast<qint64>(bytes.size()), QHostAddress::LocalHost,
                             static_cast<quint16>(port));
    }

    std::vector<std::string> commands(std::size_t count) {
        return commands_after_start(*sim, count);
    }

    int device_port = test::free_udp_port();
    int v5_udp = test::free_udp_port();
    int v31_udp = test::free_udp_port();
    int v5_tcp = free_tcp_port();
    QUdpSocket sender;
    std::unique_ptr<Simulator> sim;
    std::unique_ptr<Gateway> gateway;
    bool ready = false;
};

TEST(GatewayTsl, PacketsBecomeExactlyTheUmdTextFrames) {
    TslRig rig;
    ASSERT_TRUE(rig.ready) << rig.gateway->log();
    ASSERT_NE(rig.sim->log(1).front().description.find("get all data"), std::string::npos);

    rig.send_udp(rig.v5_udp, v5(0, 0, u"GW ONE"));
    std::vector<std::string> expected{umd_frame(1, u"GW ONE")};
    EXPECT_EQ(rig.commands(1), expected);

    // A controller repeats itself: the repeat sends nothing, so the next
    // command at the unit is the next packet's.
    rig.send_udp(rig.v5_udp, v5(0, 0, u"GW ONE"));
    rig.send_udp(rig.v5_udp, v5(0, 1, u"GW TWO \u00e9"));
    expected.push_back(umd_frame(2, u"GW TWO \u00e9"));
    EXPECT_EQ(rig.commands(2), expected);

    // TCP, DLE/STX, after bytes outside any packet.
    RouterClient tcp(rig.v5_tcp);
    ASSERT_TRUE(tcp.connected());
    const auto wrapped = tsl::wrap_for_tcp(v5(0, 2, u"GW THREE"));
    ASSERT_TRUE(tcp.send("junk" + std::string(wrapped.begin(), wrapped.end())));
    expected.push_back(umd_frame(3, u"GW THREE"));
    EXPECT_EQ(rig.commands(3), expected);

    // v3.1: address 3 is window 4.
    rig.send_udp(rig.v31_udp, v31(3, "GW FOUR"));
    expected.push_back(umd_frame(4, u"GW FOUR"));
    EXPECT_EQ(rig.commands(4), expected);

    // The text tally sets the colours configured for it, White on Red: the
    // unit's text is white already, so only the background (Red, 2) goes out.
    rig.send_udp(rig.v5_udp, v5(0, 0, u"GW ONE", tsl::Tally::Red));
    const FrameHeader header{device_type::kMultiviewer, 1, link_flag::kNetwork};
    expected.push_back(test::to_hex(build_umd_back_color_frame(header, 1, 2)));
    EXPECT_EQ(rig.commands(5), expected);
}

// Several display messages in one packet are one command each, in order; index
// 0xFFFF is every window.
TEST(GatewayTsl, SeveralMessagesInAPacketAndTheIndexForEveryWindow) {
    TslRig rig;
    ASSERT_TRUE(rig.ready) << rig.gateway->log();
    tsl::V5Packet packet;
    packet.screen = 0;
    for (std::uint16_t index : {std::uint16_t{4}, std::uint16_t{5}}) {
        tsl::DisplayMessage message;
        message.index = index;
        message.text = index == 4 ? u"GW FIVE" : u"GW SIX";
        packet.messages.push_back(message);
    }
    rig.send_udp(rig.v5_udp, tsl::build_v5(packet, /*utf16=*/true));
    std::vector<std::string> expected{umd_frame(5, u"GW FIVE"), umd_frame(6, u"GW SIX")};
    EXPECT_EQ(rig.commands(2), expected);

    rig.send_udp(rig.v5_udp, v5(tsl::kAll, tsl::kAll, u"GW ALL"));
    std::vector<std::string> every_window;
    for (std::uint8_t window = 1; window <= 16; ++window) {
        every_window.push_back(umd_frame(window, u"GW ALL"));
    }
    // One frame per window; windows take turns from the one after the last
    // sent, so the order starts at window 7.
    std::vector<std::string> sent = rig.commands(18);
    ASSERT_EQ(sent.size(), 18u);
    EXPECT_EQ(sent[2], umd_frame(7, u"GW ALL"));
    std::vector<std::string> all(sent.begin() + 2, sent.end());
    std::sort(all.begin(), all.end());
    std::sort(every_window.begin(), every_window.end());
    EXPECT_EQ(all, every_window);
}

TEST(GatewayTsl, BadPacketsSendNothingAndAreCountedByKind) {
    TslRig rig;
    ASSERT_TRUE(rig.ready) << rig.gateway->log();
    auto other_version = v5(0, 0, u"GW BAD");
    other_version[2] = 1;  // VER
    const std::vector<std::vector<std::uint8_t>> bad_v5 = {
        {0x01, 0x00, 0x00},  // short
        {0x02},              // short again
        other_version,
        v5(0, 40, u"GW OUTSIDE"),  // index 40 is no window: outside the map
        v5(7, 0, u"GW OUTSIDE"),   // screen 7 is mapped to nothing
        v5(0, 0, u"GW\tTAB"),      // a control character
    };
    for (const auto& packet : bad_v5) {
        rig.send_udp(rig.v5_udp, packet);
    }
    rig.send_udp(rig.v31_udp, {0x80, 0x00, 'G', 'W'});  // not 18 bytes
    rig.send_udp(rig.v5_udp, v5(0, 4, u"GW FIVE"));
    // The first command at the unit is the good packet's.
    EXPECT_EQ(rig.commands(1), std::vector<std::string>{umd_frame(5, u"GW FIVE")});
    EXPECT_TRUE(rig.gateway->wait_log("v5.0 short (1 so far)")) << rig.gateway->log();
    EXPECT_TRUE(rig.gateway->wait_log("v5.0 version (1 so far)")) << rig.gateway->log();
    EXPECT_TRUE(rig.gateway->wait_log("v3.1 not-v3.1 (1 so far)")) << rig.gateway->log();
    EXPECT_TRUE(rig.gateway->wait_log("label with a control character (1 so far)"))
        << rig.gateway->log();
    // Once a minute per kind: the second short packet was counted, not logged.
    EXPECT_EQ(rig.gateway->log_count("v5.0 short"), 1u);
    EXPECT_EQ(rig.gateway->log_count("outside"), 0u);
    EXPECT_EQ(rig.gateway->stop(), 0);
    EXPECT_NE(rig.gateway->log().find(
                  "tsl: refused: label with a control character 1, v3.1 not-v3.1 1, "
                  "v5.0 short 2, v5.0 version 1; display messages outside the map: 2"),
              std::string::npos)
        << rig.gateway->log();
}

TEST(GatewayTsl, SendersOffTheClientNetworksAreRefused) {
    TslRig rig(R"("clients": ["127.0.0.2/32"])");
    ASSERT_TRUE(rig.ready) << rig.gateway->log();
    RouterClient tcp(rig.v5_tcp, "127.0.0.1");
    EXPECT_TRUE(tcp.closed());
    const auto wrapped = tsl::wrap_for_tcp(v5(0, 0, u"GW NO TCP"));
    tcp.send(std::string(wrapped.begin(), wrapped.end()));
    rig.send_udp(rig.v5_udp, v5(0, 0, u"GW NO"));  // from 127.0.0.1
    QUdpSocket allowed;
    ASSERT_TRUE(allowed.bind(QHostAddress("127.0.0.2"), 0));
    TslRig::send_udp(allowed, rig.v5_udp, v5(0, 1, u"GW YES"));
    EXPECT_EQ(rig.commands(1), std::vector<std::string>{umd_frame(2, u"GW YES")});
    EXPECT_TRUE(
        rig.gateway->wait_log("tsl: refused datagrams from 127.0.0.1: not on a clients "
                              "network"))
        << rig.gateway->log();
    EXPECT_TRUE(rig.gateway->wait_log("tsl: refused 127.0.0.1:")) << rig.gateway->log();
}

}  // namespace
}  // namespace kv::gateway_test
