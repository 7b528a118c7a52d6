/*
 * Drives the simulator's UDP front end, its hub and its fault settings through real loopback
 * sockets. A typical test adds a device and a front end on port 0, starts the simulator, and then
 * asks for the port that was assigned. Requests go out from a UdpClient, and the test checks the
 * replies, the device's state and the request log. A reply also serves as the sign that requests
 * sent before it have been handled; where no reply is expected, tests wait on the log or listen
 * for a short silence instead.
 */
#include <gtest/gtest.h>

#include <set>

#include "protocol/ipv4_text.h"
#include "sim/frame_rules.h"
#include "sim/simulator.h"
#include "sim_support.h"

namespace kv::sim {
namespace {

using test::Clock;
using test::Datagram;
using test::frame_of;
using test::kLoopback;
using test::UdpClient;
using namespace std::chrono_literals;

constexpr std::uint32_t kDeviceAddress = 0x7F000003u;  // 127.0.0.3

// Number and name are fixed because the expected replies spell them out; the other fields keep
// their defaults, among them routes that send input n to output n.
MatrixDevice matrix_ab3() {
    MatrixDevice m;
    m.number = 3;
    m.name = {'A', 'B'};
    return m;
}

TEST(UdpFrontEnd, DiscoveryIsAnsweredFromTheDevicesAddress) {
    Simulator sim;
    auto device = sim.add_matrix(matrix_ab3());
    // Port 0 lets the system choose, which avoids clashes; the real number is read from udp.port()
    // once start has succeeded.
    UdpFrontEnd& udp = sim.add_udp(device, kDeviceAddress, 0);
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    ASSERT_NE(udp.port(), 0);
    EXPECT_EQ(udp.where(), "udp: 127.0.0.3:" + std::to_string(udp.port()));

    UdpClient panel;
    ASSERT_TRUE(panel.send_to(kDeviceAddress, udp.port(), test::discovery_request()));
    const auto got = panel.receive(1, 2s);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].from_address, kDeviceAddress);
    EXPECT_EQ(got[0].from_port, udp.port());
    // The request was marked 0x81, but the reply carries the switcher's own type, 0x82.
    EXPECT_EQ(got[0].bytes, build_discovery_reply(0x82, 3, {'A', 'B'}, Link::network));
    // The link byte is checked by value as well, since the expected frame comes from the
    // simulator's own builder and would share its mistakes.
    EXPECT_EQ(got[0].bytes[6], 1);
}

TEST(UdpFrontEnd, AMultiviewerAnswersDiscoveryAndGetAllDataOnUdp) {
    Simulator sim;
    MultiviewerDevice mv;
    mv.number = 2;
    mv.name = {'M', 'V'};
    auto device = sim.add_multiviewer(mv);
    UdpFrontEnd& udp = sim.add_udp(device, kDeviceAddress, 0);
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;

    UdpClient panel;
    ASSERT_TRUE(panel.send_to(kDeviceAddress, udp.port(), test::discovery_request()));
    auto got = panel.receive(1, 2s);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].from_address, kDeviceAddress);
    EXPECT_EQ(got[0].bytes, build_discovery_reply(0xA1, 2, {'M', 'V'}, Link::network));

    ASSERT_TRUE(panel.send_to(kDeviceAddress, udp.port(), frame_of(0xA1, 2, 1, 0x32)));
    got = panel.receive(1, 2s);
    ASSERT_EQ(got.size(), 1u);
    // The local mv can serve as the reference because neither request changes the device's state.
    EXPECT_EQ(got[0].bytes, build_all_data_reply(mv, Link::network));
}

TEST(UdpFrontEnd, SetCommandsChangeTheStateTheNextReadBackReports) {
    Simulator sim;
    MultiviewerDevice mv;
    mv.number = 2;
    auto device = sim.add_multiviewer(mv);
    UdpFrontEnd& udp = sim.add_udp(device, kLoopback, 0);
    ASSERT_TRUE(sim.start());
    UdpClient panel;
    // Neither set command is answered: the first datagram to come back must be the 669-byte
    // read-back asked for last.
    panel.send_to(kLoopback, udp.port(), frame_of(0xA1, 2, 1, 0x33, {8}));
    // The data is input 5, then window 3. Windows count from 1, so the value shows up at index 2,
    // which is byte 552 + 2 of the read-back.
    panel.send_to(kLoopback, udp.port(), frame_of(0xA1, 2, 1, 0x34, {5, 3}));
    panel.send_to(kLoopback, udp.port(), frame_of(0xA1, 2, 1, 0x32));
    const auto got = panel.receive(1, 2s);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].bytes.size(), 669u);
    EXPECT_EQ(got[0].bytes[18], 8);
    EXPECT_EQ(got[0].bytes[552 + 2], 5);
    EXPECT_EQ(device->multiviewer()->window_source[2], 5);
}

TEST(UdpFrontEnd, RoutingTextsAndTheFixedReadBackReachAnyNumberedSwitcher) {
    Simulator sim;
    auto device = sim.add_matrix(matrix_ab3());
    UdpFrontEnd& udp = sim.add_udp(device, kLoopback, 0);
    ASSERT_TRUE(sim.start());
    UdpClient panel;
    panel.send_to(kLoopback, udp.port(), std::string("3V1,4,8."));
    // Addressed to number 1 while the device is number 3; the route read-back is answered all the
    // same.
    panel.send_to(kLoopback, udp.port(), frame_of(0x82, 0x01, 1, 0x52));
    const auto got = panel.receive(1, 2s);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].bytes.size(), 29u);
    // Bytes 18 to 25 hold the input of each output. From the default 1 to 8, the text puts input 3
    // on outputs 1, 4 and 8, giving 3 2 3 3 5 6 7 3.
    EXPECT_EQ(Bytes(got[0].bytes.begin() + 18, got[0].bytes.begin() + 26),
              (Bytes{3, 2, 3, 3, 5, 6, 7, 3}));
    // Read without waiting, so the test relies on a request being logged before its reply goes
    // out.
    const auto entries = sim.log()->entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].description, "route text \"3V1,4,8.\": input 3 to outputs 1, 4, 8");
    EXPECT_EQ(entries[0].kind, RequestKind::text);
    EXPECT_EQ(entries[1].description, "0x52 route read-back");
}

TEST(UdpFrontEnd, SetIpStoresTheNewAddress) {
    Simulator sim;
    auto device = sim.add_matrix(matrix_ab3());
    UdpFrontEnd& udp = sim.add_udp(device, kLoopback, 0);
    ASSERT_TRUE(sim.start());
    std::array<std::uint8_t, 32> f{};
    build_set_ip_frame(f, {192, 168, 1, 50, 0, 0, 0, 0, 0, 0, 0, 0}, 0x82, 3);
    UdpClient panel;
    panel.send_to(kLoopback, udp.port(), Bytes(f.begin(), f.end()));
    // No reply is awaited here, so the log entry is the signal that the state may be checked.
    ASSERT_TRUE(sim.log()->wait_for_size(1, 2s));
    // The zero mask and gateway are stored as sent, not skipped as if they were absent.
    EXPECT_EQ(device->matrix()->ip_settings, (IpSettings{192, 168, 1, 50, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sim.log()->entries()[0].description,
              "0x05 set IP: address 192.168.1.50, mask 0.0.0.0, gateway 0.0.0.0");
}

TEST(UdpFrontEnd, JunkDatagramsAreLoggedAndIgnored) {
    Simulator sim;
    auto device = sim.add_matrix();
    UdpFrontEnd& udp = sim.add_udp(device, kLoopback, 0);
    ASSERT_TRUE(sim.start());
    UdpClient panel;
    // Three bytes are too few for a frame. The discovery behind them must still be answered, which
    // shows that junk does not stop the front end.
    panel.send_to(kLoopback, udp.port(), Bytes{0xA5, 0x6C, 0x00});
    panel.send_to(kLoopback, udp.port(), test::discovery_request());
    EXPECT_EQ(panel.receive(1, 2s).size(), 1u);
    const auto entries = sim.log()->entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].kind, RequestKind::junk);
    EXPECT_EQ(entries[0].description, "junk (3 bytes)");
}

TEST(UdpFrontEnd, StopClosesTheSocketAndStartCanRunAgain) {
    // The front end is used without a Simulator here, so the test calls start and stop itself.
    auto device = std::make_shared<Device>(MatrixDevice{});
    UdpFrontEnd udp(device, kLoopback, 0);
    ASSERT_TRUE(udp.start(nullptr));
    // Kept from before the stop, so the request below goes to the port that was just in use.
    const std::uint16_t port = udp.port();
    udp.stop();
    EXPECT_FALSE(udp.running());
    UdpClient panel;
    panel.send_to(kLoopback, port, test::discovery_request());
    // Silence can be shown just by waiting; the 200 ms are spent in full when the test passes.
    EXPECT_TRUE(panel.receive(1, 200ms).empty());
    udp.stop();  // twice is fine
}

TEST(UdpFrontEnd, ABusyPortIsReportedNotFatal) {
    auto device = std::make_shared<Device>(MatrixDevice{});
    // A socket without SO_REUSEADDR holds the port.
    sockaddr_in bound{};
    socklen_t size = sizeof bound;
    int probe = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(kLoopback);
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // The probe was bound to port 0, so the system has to be asked which port it now holds.
    getsockname(probe, reinterpret_cast<sockaddr*>(&bound), &size);
    UdpFrontEnd udp(device, kLoopback, ntohs(bound.sin_port));
    std::string error;
    EXPECT_FALSE(udp.start(&error));
    // Just the fixed part of the message is compared, because the port changes from run to run.
    EXPECT_NE(error.find("cannot bind 127.0.0.1:"), std::string::npos) << error;
    // The probe stays open until after start was tried; closing it sooner would free the port.
    close(probe);
}

// Each fault, seen from the panel's side of a socket.
struct FaultCase {
    const char* name;
    Faults faults;
    std::size_t datagrams;  // how many the panel gets
    // Gets the datagrams in order of arrival, plus the reply as it would be without faults.
    std::function<void(const std::vector<Datagram>&, const Bytes& clean)> check;
};

class UdpFault : public testing::TestWithParam<FaultCase> {};

TEST_P(UdpFault, ShapesTheReply) {
    Simulator sim;
    auto device = sim.add_matrix(matrix_ab3());
    // Set before the simulator starts, so the first request already meets the faults.
    device->set_faults(GetParam().faults);
    UdpFrontEnd& udp = sim.add_udp(device, kLoopback, 0);
    ASSERT_TRUE(sim.start());
    UdpClient panel;
    const Bytes request = frame_of(0x82, 1, 1, 0x52);
    MatrixDevice reference = matrix_ab3();
    // Built from a separate copy of the same device, so the expected bytes do not pass through the
    // fault settings.
    const Bytes clean = build_route_reply(reference, Link::network);
    panel.send_to(kLoopback, udp.port(), request);
    // For a count of 0 this returns at once, and the 200 ms listen below does the real work. For
    // the other cases that listen catches surplus datagrams.
    auto got = panel.receive(GetParam().datagrams, 3s);
    // Nothing more follows.
    for (Datagram& d : panel.receive(1, 200ms))
        got.push_back(std::move(d));
    GetParam().check(got, clean);
    const auto entries = sim.log()->entries();
    // One request makes one entry, whether its reply is dropped, split into pieces or preceded by
    // junk.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].faults, describe_faults(GetParam().faults));
}

// Starts from default faults and lets the caller change a few, so a table row can build its value
// in a single expression.
Faults make(std::function<void(Faults&)> set) {
    Faults f;
    set(f);
    return f;
}

// A row holds the test's name, its faults, the number of datagrams to wait for and the check. Late
// looks at the content alone; its 300 ms fit well within the 3 s wait, and the timing has a test
// of its own below.
INSTANTIATE_TEST_SUITE_P(
    Table, UdpFault,
    testing::Values(FaultCase{"NoReply", make([](Faults& f) { f.no_reply = true; }), 0,
                              [](const auto& got, const Bytes&) { EXPECT_TRUE(got.empty()); }},
                    FaultCase{"Late", make([](Faults& f) { f.delay_ms = 300; }), 1,
                              [](const auto& got, const Bytes& clean) {
                                  ASSERT_EQ(got.size(), 1u);
                                  EXPECT_EQ(got[0].bytes, clean);
                              }},
                    FaultCase{"Pieces", make([](Faults& f) {
                                  // The route reply has 29 bytes, so pieces of 10 arrive as 10, 10
                                  // and 9, each in its own datagram.
                                  f.chunk_size = 10;
                                  f.chunk_gap_ms = 30;
                              }),
                              3,
                              [](const auto& got, const Bytes& clean) {
                                  ASSERT_EQ(got.size(), 3u);
                                  EXPECT_EQ(got[0].bytes.size(), 10u);
                                  EXPECT_EQ(got[1].bytes.size(), 10u);
                                  EXPECT_EQ(got[2].bytes.size(), 9u);
                                  Bytes all;
                                  for (const auto& d : got)
                                      all.insert(all.end(), d.bytes.begin(), d.bytes.end());
                                  // Joined in arrival order, the pieces must give the plain reply
                                  // with nothing lost or repeated.
                                  EXPECT_EQ(all, clean);
                              }},
                    FaultCase{"FlipByte18", make([](Faults& f) { f.flip_byte = 18; }), 1,
                              [](const auto& got, const Bytes& clean) {
                                  ASSERT_EQ(got.size(), 1u);
                                  // The fault inverts all eight bits: the default route byte 0x01
                                  // arrives as 0xFE. The next byte is compared to show that its
                                  // neighbour was left alone.
                                  EXPECT_EQ(got[0].bytes[18],
                                            static_cast<std::uint8_t>(~clean[18]));
                                  EXPECT_EQ(got[0].bytes[19], clean[19]);
                              }},
                    FaultCase{"BadChecksum", make([](Faults& f) { f.corrupt_checksum = true; }), 1,
                              [](const auto& got, const Bytes& clean) {
                                  ASSERT_EQ(got.size(), 1u);
                                  EXPECT_NE(got[0].bytes, clean);
                                  // frame_fault returns nullopt when it finds nothing wrong, so
                                  // here it must return a value.
                                  EXPECT_NE(frame_fault(got[0].bytes), std::nullopt);
                              }},
                    FaultCase{"JunkFlood", make([](Faults& f) { f.junk_count = 20; }), 21,
                              [](const auto& got, const Bytes& clean) {
                                  ASSERT_EQ(got.size(), 21u);
                                  // The junk comes first: datagrams 0 to 19 must fail the frame
                                  // test, and the true reply is number 20.
                                  for (std::size_t i = 0; i < 20; ++i) {
                                      EXPECT_FALSE(is_frame_datagram(got[i].bytes.data(),
                                                                     got[i].bytes.size()));
                                  }
                                  EXPECT_EQ(got[20].bytes, clean);
                              }}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST(UdpFault, LateReplyComesNoEarlierThanItsDelay) {
    Simulator sim;
    auto device = sim.add_matrix();
    device->set_faults(make([](Faults& f) { f.delay_ms = 250; }));
    UdpFrontEnd& udp = sim.add_udp(device, kLoopback, 0);
    ASSERT_TRUE(sim.start());
    UdpClient panel;
    // Taken before the send, so the measured time covers the whole delay and a slow machine can
    // make it longer but not shorter.
    const auto start = Clock::now();
    panel.send_to(kLoopback, udp.port(), test::discovery_request());
    // 150 ms lies well inside the 250 ms delay, so a reply sent at once would be caught here.
    EXPECT_TRUE(panel.receive(1, 150ms).empty());
    ASSERT_EQ(panel.receive(1, 3s).size(), 1u);
    EXPECT_GE(Clock::now() - start, 250ms);
}

TEST(UdpFault, NoReplyStillAppliesTheRequest) {
    Simulator sim;
    auto device = sim.add_matrix();
    device->set_faults(make([](Faults& f) { f.no_reply = true; }));
    UdpFrontEnd& udp = sim.add_udp(device, kLoopback, 0);
    ASSERT_TRUE(sim.start());
    UdpClient panel;
    panel.send_to(kLoopback, udp.port(), std::string("5All."));
    panel.send_to(kLoopback, udp.port(), frame_of(0x82, 1, 1, 0x52));
    // Both requests must be in the log before the routes are read; with replies switched off there
    // is no other signal.
    ASSERT_TRUE(sim.log()->wait_for_size(2, 2s));
    EXPECT_EQ(device->matrix()->routes, (std::array<std::uint8_t, 8>{5, 5, 5, 5, 5, 5, 5, 5}));
    EXPECT_TRUE(panel.receive(1, 200ms).empty());
}

// Sends one discovery to the hub's first address and expects one reply from each of its count
// devices. It returns void because GoogleTest's ASSERT macros need that; a failed one leaves this
// helper, not the calling test.
void expect_hub_answers(std::size_t count) {
    Simulator sim;
    // The devices get the simulator's own log, which is why the entries can be counted there at
    // the end.
    Hub& hub = sim.add_hub(Hub::make_matrices(count, sim.log()), 0);
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    UdpClient panel;
    ASSERT_TRUE(panel.send_to(kLoopback, hub.port(), test::discovery_request()));
    // Returns as soon as count replies are in; the 10 s are an upper limit for the large hub.
    auto got = panel.receive(count, 10s);
    // And no device answers twice.
    for (Datagram& d : panel.receive(1, 200ms))
        got.push_back(std::move(d));
    ASSERT_EQ(got.size(), count);
    std::set<std::uint32_t> senders;
    for (const Datagram& d : got) {
        const std::uint32_t k = d.from_address - kLoopback + 1;  // 127.0.0.k
        ASSERT_GE(k, 1u);
        ASSERT_LE(k, count);
        senders.insert(d.from_address);
        EXPECT_EQ(d.from_port, hub.port());
        const std::string name = "MATRIX" + std::to_string(k);
        EXPECT_EQ(d.bytes, build_discovery_reply(0x82, static_cast<std::uint8_t>(k),
                                                 Bytes(name.begin(), name.end()), Link::network));
    }
    // With exactly count replies and count different senders, no device was silent and none
    // answered twice.
    EXPECT_EQ(senders.size(), count);
    // The single datagram is logged once per device that handled it.
    EXPECT_EQ(sim.log()->size(), count);
}

TEST(Hub, EightSwitchersAnswerOneDiscoveryFromTheirOwnAddresses) {
    expect_hub_answers(8);
}

TEST(Hub, AllOf128SwitchersAnswer) {
    // The replies come in one burst, which is what the panel socket's large receive buffer is for.
    expect_hub_answers(128);
}

TEST(Hub, ARequestToOneAddressReachesThatDeviceAlone) {
    Simulator sim;
    Hub& hub = sim.add_hub(Hub::make_matrices(8, sim.log()), 0);
    ASSERT_TRUE(sim.start());
    EXPECT_EQ(hub.where(), "hub: 127.0.0.1..127.0.0.8 port " + std::to_string(hub.port()));
    UdpClient panel;
    const std::uint32_t fifth = Hub::address_of(4);
    panel.send_to(fifth, hub.port(), std::string("7All."));
    // The frame names number 1, but the destination address decides: device 5 answers.
    panel.send_to(fifth, hub.port(), frame_of(0x82, 0x01, 1, 0x52));
    // A discovery sent to another than the first address is answered by that device only.
    panel.send_to(fifth, hub.port(), test::discovery_request());
    // Three requests bring two replies, since the routing text gets none.
    auto got = panel.receive(2, 2s);
    for (Datagram& d : panel.receive(1, 200ms))
        got.push_back(std::move(d));
    ASSERT_EQ(got.size(), 2u);
    for (const Datagram& d : got) {
        EXPECT_EQ(d.from_address, fifth);
        EXPECT_EQ(d.bytes[5], 5);
    }
    // Replies keep the order of the requests, so the route read-back precedes the discovery reply.
    EXPECT_EQ(got[0].bytes[16], 0x52);
    EXPECT_EQ(got[0].bytes[18], 7);
    EXPECT_EQ(hub.devices()[4]->matrix()->routes[0], 7);
    // The neighbour still has its default route, so the text went to one device.
    EXPECT_EQ(hub.devices()[3]->matrix()->routes[0], 1);
    EXPECT_EQ(sim.devices().size(), 8u);
}

}  // namespace
}  // namespace kv::sim
