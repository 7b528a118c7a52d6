// The router front end with the switcher on a serial line: the simulator's
// pseudo-terminal, lost and made again under the same name.
#include <gtest/gtest.h>

#include <QUdpSocket>

#include "gateway_rig.h"
#include "protocol/commands.h"
#include "protocol/multiview_codec.h"
#include "support/hex.h"
#include "tsl_umd/tsl_packet.h"

namespace kv::gateway_test {
namespace {

// Follows one serial connection through loss and return, first with a switcher and then with a
// multiviewer. Destroying the simulator takes its pseudo-terminal away, and a new one under the
// same link name stands for the device coming back with its own starting state. The two tests
// expect opposite things of the gateway then: a switcher's routes are read back and passed on to
// clients, while a multiviewer is sent the labels the gateway still holds. In both, the gateway's
// log shows when the port was lost and opened again.
TEST(GatewaySerial, TakesGoOverTheLineAndALostPortIsReopened) {
    // The process number keeps test runs going on at the same time from using one another's link.
    const std::string link = testing::TempDir() + "kv-gateway-pty-" + std::to_string(getpid());
    auto sim = std::make_unique<Simulator>(std::vector<std::string>{"--pty-link", link});
    ASSERT_TRUE(sim->ready());
    const int router_port = free_tcp_port();
    Gateway gateway(R"({"switchers": [{"name": "line", "serial": ")" + link +
                    R"(", "baud": 9600, "router_port": )" + std::to_string(router_port) +
                    R"(, "read_back_interval_ms": 500}]})");
    ASSERT_TRUE(gateway.wait_log("routes read back")) << gateway.log();

    RouterClient a(router_port);
    a.next_starting("END PRELUDE:");
    ASSERT_NE(a.text.find("VIDEO OUTPUT ROUTING:\n0 0\n"), std::string::npos) << a.text;
    ASSERT_TRUE(a.send("VIDEO OUTPUT ROUTING:\n0 3\n1 3\n\n"));
    EXPECT_EQ(a.next(), "ACK");
    EXPECT_EQ(a.next(), "VIDEO OUTPUT ROUTING:\n0 3\n1 3");
    const auto log = next_logged(*sim, "0x52 route read-back");
    // Both outputs take input 3, so a single text carries them: input 4 to outputs 1 and 2,
    // counted from one.
    EXPECT_EQ(routing_texts(log), std::vector<std::string>{"4V1,2."});
    for (const Logged& entry : log) {
        EXPECT_EQ(entry.link, "serial") << entry.line;
    }

    // The far end goes away: takes are refused, the device is absent.
    sim.reset();
    const std::string absent = "VIDEOHUB DEVICE:\nDevice present: false";
    EXPECT_EQ(a.next_starting("VIDEOHUB DEVICE:").substr(0, absent.size()), absent);
    ASSERT_TRUE(a.send("VIDEO OUTPUT ROUTING:\n2 5\n\n"));
    EXPECT_EQ(a.next(), "NAK");
    EXPECT_TRUE(gateway.wait_log("serial port " + link + " lost")) << gateway.log();

    // Back under the same name: reopened, read back, present again.
    sim = std::make_unique<Simulator>(std::vector<std::string>{"--pty-link", link});
    ASSERT_TRUE(sim->ready());
    const std::string present = "VIDEOHUB DEVICE:\nDevice present: true";
    EXPECT_EQ(a.next_starting("VIDEOHUB DEVICE:").substr(0, present.size()), present);
    // The new simulator starts with input n on output n. The earlier "0 3" and "1 3" are not sent
    // to it again, and the "2 5" refused during the loss was not kept for later.
    EXPECT_EQ(a.next(), "VIDEO OUTPUT ROUTING:\n0 0\n1 1\n2 2\n3 3\n4 4\n5 5\n6 6\n7 7");
    EXPECT_TRUE(gateway.wait_log("serial port " + link + " open again")) << gateway.log();
    ASSERT_TRUE(a.send("VIDEO OUTPUT ROUTING:\n2 5\n\n"));
    EXPECT_EQ(a.next(), "ACK");
    EXPECT_EQ(routing_texts(next_logged(*sim, "0x52 route read-back")),
              std::vector<std::string>{"6V3."});
    EXPECT_EQ(gateway.stop(), 0);
    std::remove(link.c_str());
}

TEST(GatewaySerial, MultiviewerOnALineGetsItsLabelsAgainWhenItComesBack) {
    const std::string link = testing::TempDir() + "kv-gateway-mv-" + std::to_string(getpid());
    // Kept in a variable because the second simulator must start with the same arguments, above
    // all the same link.
    const std::vector<std::string> sim_args{"--multiviewer", "--pty-link", link};
    auto sim = std::make_unique<Simulator>(sim_args);
    ASSERT_TRUE(sim->ready());
    const int tsl_port = test::free_udp_port();
    Gateway gateway(R"({"multiviewers": [{"name": "wall", "serial": ")" + link +
                    R"("}], "tsl": {"v5_udp_port": )" + std::to_string(tsl_port) +
                    R"(, "screens": [{"screen": "all", "multiviewer": "wall"}]}})");
    ASSERT_TRUE(gateway.wait_log("multiviewer wall at " + link + ": read back")) << gateway.log();

    tsl::V5Packet packet;
    // The configuration maps screen "all" to this multiviewer, so a packet for screen 3 is meant
    // to reach it.
    packet.screen = 3;
    packet.messages.push_back({});
    packet.messages.back().index = 1;
    packet.messages.back().text = u"GW LINE";
    const auto bytes = tsl::build_v5(packet, /*utf16=*/false);
    QUdpSocket sender;
    sender.writeDatagram(reinterpret_cast<const char*>(bytes.data()),
                         static_cast<qint64>(bytes.size()), QHostAddress::LocalHost,
                         static_cast<quint16>(tsl_port));
    // The serial line's frames carry type and number 00.
    const FrameHeader header{0, 0, link_flag::kSerial};
    // The expected frame is made with the project's own builder. Index 1 in the TSL packet is
    // expected as number 2 in the frame.
    const std::string frame = test::to_hex(build_umd_text_frame(header, 2, u"GW LINE").frame);
    auto log = sim->log(2);
    // Stops the test here if an entry is missing, since the lines below index into the log.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].hex, frame);
    EXPECT_EQ(log[1].link, "serial");

    // A fresh unit under the same name shows its own labels: once the port is
    // open again the gateway reads it back and sends what differs.
    sim.reset();
    EXPECT_TRUE(gateway.wait_log("serial port " + link + " lost")) << gateway.log();
    sim = std::make_unique<Simulator>(sim_args);
    ASSERT_TRUE(sim->ready());
    EXPECT_TRUE(gateway.wait_log("serial port " + link + " open again")) << gateway.log();
    // This log belongs to the new simulator, so its two entries were sent after the port came
    // back.
    log = sim->log(2);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].description.find("get all data"), std::string::npos) << log[0].line;
    // No second TSL packet was sent: the label comes from what the gateway remembered, and it goes
    // out after the read-back has shown that the unit's own label differs.
    EXPECT_EQ(log[1].hex, frame);
    EXPECT_EQ(gateway.stop(), 0);
    std::remove(link.c_str());
}

}  // namespace
}  // namespace kv::gateway_test
