#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <QUdpSocket>

#include "app/main_state.h"
#include "ports/services.h"
#include "protocol/frame.h"
#include "session/links.h"
#include "session/udp_port.h"
#include "support/recorders.h"
#include "support/udp_ports.h"
#include "transports/qt_udp_socket.h"

namespace kv {
namespace {

using test::RecordingMessages;
using test::TraceCapture;

constexpr std::uint32_t kLoopback = 0x7F000001u;  // 127.0.0.1

using test::free_udp_port;

// A device stand-in: a real socket on 127.0.0.1 that records what reaches it.
class Peer {
public:
    explicit Peer(const char* address = "127.0.0.1") {
        EXPECT_TRUE(socket_.bind(QHostAddress(address), 0));
    }
    std::uint16_t port() const { return socket_.localPort(); }

    std::optional<Datagram> next(int timeout_ms = 1000) {
        if (!socket_.hasPendingDatagrams() && !socket_.waitForReadyRead(timeout_ms)) {
            return std::nullopt;
        }
        Datagram d;
        d.bytes.resize(static_cast<std::size_t>(socket_.pendingDatagramSize()));
        QHostAddress from;
        quint16 from_port = 0;
        socket_.readDatagram(reinterpret_cast<char*>(d.bytes.data()),
                             static_cast<qint64>(d.bytes.size()), &from, &from_port);
        d.from = {from.toIPv4Address(), from_port};
        return d;
    }
    void send(const std::vector<std::uint8_t>& bytes, std::uint16_t to_port) {
        socket_.writeDatagram(reinterpret_cast<const char*>(bytes.data()),
                              static_cast<qint64>(bytes.size()),
                              QHostAddress(QHostAddress::LocalHost), to_port);
        socket_.waitForBytesWritten(1000);
    }

private:
    QUdpSocket socket_;
};

class FixedNetworkInfo final : public NetworkInfo {
public:
    std::vector<std::uint32_t> broadcasts;
    std::vector<std::uint32_t> local_broadcast_addresses() override { return broadcasts; }
};

// Records sends without touching the network: used wherever a fault would
// otherwise put a broadcast on the wire.
class RecordingSocket final : public DatagramSocket {
public:
    explicit RecordingSocket(std::vector<Ipv4Endpoint>& sent) : sent_(sent) {}
    bool bind(Ipv4Endpoint, bool) override { return true; }
    bool send_to(const std::uint8_t*, std::size_t, Ipv4Endpoint to) override {
        sent_.push_back(to);
        return true;
    }
    bool wait_readable(std::chrono::milliseconds) override { return false; }
    std::optional<Datagram> receive() override { return std::nullopt; }

private:
    std::vector<Ipv4Endpoint>& sent_;
};

class RecordingFactory final : public DatagramSocketFactory {
public:
    std::unique_ptr<DatagramSocket> create() override {
        return std::make_unique<RecordingSocket>(sent);
    }
    std::vector<Ipv4Endpoint> sent;
};

class UdpLinkTest : public testing::Test {
protected:
    UdpLinkTest() {
        services.sockets = &factory;
        services.network = &network;
        services.clock = &clock;
        services.messages = &messages;
        services.udp.local_port = free_udp_port();
        services.udp.device_port = peer.port();
        services.udp.broadcast_address = kLoopback;
    }

    void select(const char* address, int index = 0) {
        state.m_device_list[static_cast<std::size_t>(index)].set_address_text(address);
        state.m_device_index = static_cast<std::int8_t>(index);
    }

    Peer peer;
    QtDatagramSocketFactory factory;
    FixedNetworkInfo network;
    SteadyClock clock;
    RecordingMessages messages;
    Services services;
    Links links{services};
    MainState state;
};

const std::vector<std::uint8_t> kRequest = {
    0xA5, 0x6C, 0x14, 0x00, 0x82, 0x01, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x52, 0x00, 0x00, 0xAE};

TEST_F(UdpLinkTest, CommandWithoutASelectedDeviceAsksForOneAndSendsNothing) {
    EXPECT_FALSE(
        links.udp.send_to_device(selected_device(state), kRequest.data(), kRequest.size(), 10));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Please choose a device");
    EXPECT_TRUE(messages.shown[0].is_error);
    EXPECT_FALSE(links.udp.is_open());
    EXPECT_FALSE(peer.next(100));
}

TEST_F(UdpLinkTest, EachCommandOpensAndClosesItsOwnSocket) {
    select("127.0.0.1");
    for (std::uint8_t n : {1, 2}) {
        std::vector<std::uint8_t> bytes = kRequest;
        bytes[5] = n;
        ASSERT_TRUE(
            links.udp.send_to_device(selected_device(state), bytes.data(), bytes.size(), 10));
        EXPECT_FALSE(links.udp.is_open());
        const auto got = peer.next();
        ASSERT_TRUE(got);
        EXPECT_EQ(got->bytes, bytes);
        EXPECT_EQ(got->from.port, services.udp.local_port);
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(UdpLinkTest, LeadingZerosInTheRecordAreDecimal) {
    select("127.000.000.001");
    ASSERT_TRUE(
        links.udp.send_to_device(selected_device(state), kRequest.data(), kRequest.size(), 0));
    EXPECT_TRUE(peer.next());
    EXPECT_EQ(links.udp.peer().address, kLoopback);
}

TEST(UdpLinkDestinations, OnlyASingleDeviceAddressIsEverSentTo) {
    RecordingFactory factory;
    FixedNetworkInfo network;
    network.broadcasts = {0xC0A801FFu};
    SteadyClock clock;
    RecordingMessages messages;
    Services services;
    services.sockets = &factory;
    services.network = &network;
    services.clock = &clock;
    services.messages = &messages;
    TraceCapture traces;
    Links links{services};

    for (const char* address : {"", "abc", "192.168.1.", "999.1.1.1", "0.0.0.0", "224.0.0.251",
                                "255.255.255.255", "192.168.1.255", " 192.168.1.2"}) {
        MainState state;
        state.m_device_list[0].set_address_text(address);
        state.m_device_index = 0;
        EXPECT_FALSE(
            links.udp.send_to_device(selected_device(state), kRequest.data(), kRequest.size(), 0))
            << address;
        EXPECT_FALSE(links.udp.is_open());
        EXPECT_TRUE(factory.sent.empty()) << address;
        EXPECT_EQ(links.udp.peer(), Ipv4Endpoint{}) << address << ": no peer was set";
    }
    EXPECT_TRUE(factory.sent.empty());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(traces.contains("nothing sent"));

    MainState state;
    state.m_device_list[0].set_address_text("192.168.1.20");
    state.m_device_index = 0;
    EXPECT_TRUE(
        links.udp.send_to_device(selected_device(state), kRequest.data(), kRequest.size(), 0));
    ASSERT_EQ(factory.sent.size(), 1u);
    EXPECT_EQ(factory.sent[0], (Ipv4Endpoint{0xC0A80114u, 7000}));
}

// A search socket left open is reused by the next command, but its peer is the
// broadcast address: the command must not go out.
TEST(UdpLinkDestinations, AReusedSearchSocketDoesNotBroadcastACommand) {
    RecordingFactory factory;
    SteadyClock clock;
    RecordingMessages messages;
    Services services;
    services.sockets = &factory;
    services.clock = &clock;
    services.messages = &messages;
    TraceCapture traces;
    Links links{services};
    MainState state;
    state.m_device_list[0].set_address_text("192.168.1.20");
    state.m_device_index = 0;

    ASSERT_TRUE(links.udp.open_broadcast());
    EXPECT_EQ(links.udp.peer(), (Ipv4Endpoint{0xFFFFFFFFu, 7000}));
    EXPECT_FALSE(
        links.udp.send_to_device(selected_device(state), kRequest.data(), kRequest.size(), 0));
    EXPECT_TRUE(factory.sent.empty());
    EXPECT_TRUE(traces.contains("m_udpSockfd have on live \n"));
    EXPECT_TRUE(traces.contains("nothing sent"));
    EXPECT_FALSE(links.udp.is_open());
    EXPECT_EQ(links.udp.peer(), (Ipv4Endpoint{0xFFFFFFFFu, 7000}))
        << "the search socket was taken as it was, broadcast peer and all";
}

TEST_F(UdpLinkTest, ALocalPortHeldByAnotherProgramFailsTheSearchSocketUntilFreed) {
    TraceCapture traces;
    {
        QUdpSocket holder;
        ASSERT_TRUE(holder.bind(QHostAddress(QHostAddress::AnyIPv4), services.udp.local_port,
                                QAbstractSocket::DontShareAddress));
        EXPECT_FALSE(links.udp.open_broadcast());
        EXPECT_FALSE(links.udp.is_open());
        EXPECT_TRUE(traces.contains("bind  socket fail \n"));

        select("127.0.0.1");
        EXPECT_FALSE(
            links.udp.send_to_device(selected_device(state), kRequest.data(), kRequest.size(), 0));
        EXPECT_FALSE(peer.next(100));
    }
    // Networking stays usable once the port is free again.
    EXPECT_TRUE(links.udp.open_broadcast());
    links.udp.close();
    EXPECT_FALSE(links.udp.is_open());
}

TEST_F(UdpLinkTest, TheSearchSocketReusesAnOpenSocket) {
    ASSERT_TRUE(links.udp.open_broadcast());
    DatagramSocket* first = links.udp.socket();
    EXPECT_TRUE(links.udp.open_broadcast());
    EXPECT_EQ(links.udp.socket(), first);
    links.udp.close();
    links.udp.close();
    EXPECT_FALSE(links.udp.is_open());
}

TEST_F(UdpLinkTest, SearchSocketAllowsBroadcastAndDeviceSocketDoesNot) {
    ASSERT_TRUE(links.udp.open_broadcast());
    auto* search = dynamic_cast<QtDatagramSocket*>(links.udp.socket());
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->broadcast_enabled());
    links.udp.close();

    select("127.0.0.1");
    ASSERT_TRUE(links.udp.open_device(selected_device(state)));
    auto* command = dynamic_cast<QtDatagramSocket*>(links.udp.socket());
    ASSERT_NE(command, nullptr);
    EXPECT_FALSE(command->broadcast_enabled());
    links.udp.close();
}

TEST_F(UdpLinkTest, WaitTakesAReplyWholeAndRecordsItsSender) {
    ASSERT_TRUE(links.udp.open_broadcast());
    ASSERT_TRUE(links.udp.socket()->send_to(kRequest.data(), kRequest.size(), links.udp.peer()));
    const auto request = peer.next();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->bytes, kRequest);

    std::vector<std::uint8_t> big(1500);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<std::uint8_t>(i);
    peer.send(big, services.udp.local_port);

    const auto reply = DatagramWait(links.udp, clock.now_ms() + 2000).next();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->bytes, big);
    EXPECT_EQ(links.udp.peer(), (Ipv4Endpoint{kLoopback, peer.port()}));
    links.udp.close();
}

TEST_F(UdpLinkTest, WaitSleepsUntilItsDeadlineWithoutSpinning) {
    ASSERT_TRUE(links.udp.open_broadcast());
    int slices = 0;
    services.while_waiting = [&] { ++slices; };
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const std::int64_t start = clock.now_ms();
    EXPECT_FALSE(DatagramWait(links.udp, start + 400).next());
    const std::int64_t waited = clock.now_ms() - start;
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    const auto cpu_us = [](const rusage& r) {
        return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000000LL + r.ru_utime.tv_usec +
               r.ru_stime.tv_usec;
    };
    EXPECT_GE(waited, 400);
    EXPECT_LT(waited, 3000);
    EXPECT_LT(cpu_us(after) - cpu_us(before), 200000) << "the wait burned CPU";
    EXPECT_GE(slices, 2) << "a long wait gives the window its turns";
    links.udp.close();
}

// Replies are matched on the device's address alone: a unit may answer from
// another port than the one it was asked on.
TEST_F(UdpLinkTest, AReplyIsTakenFromTheDevicesAddressOnlyAndWithinTheBuffer) {
    Peer stranger("127.0.0.2");
    Peer other_port;
    select("127.0.0.1");
    AskBounds bounds;
    bounds.bound_ms = 2000;
    bounds.max_reply_bytes = 8;
    Bytes reply;
    auto exchange = links.udp.ask(selected_device(state), kRequest.data(), kRequest.size(), bounds,
                                  [&](const std::uint8_t* bytes, std::size_t count) {
                                      if (count != 4)
                                          return Judgement::KeepWaiting;
                                      reply.assign(bytes, bytes + count);
                                      return Judgement::Taken;
                                  });
    ASSERT_NE(exchange, nullptr);
    stranger.send({0xA5, 0x6C, 0x01, 0xAE}, services.udp.local_port);
    peer.send(std::vector<std::uint8_t>(9, 0x03), services.udp.local_port);  // too long
    other_port.send({0xA5, 0x6C, 0x02, 0xAE}, services.udp.local_port);
    EXPECT_EQ(run_to_end(*exchange, services), AskOutcome::Taken);
    ASSERT_EQ(reply.size(), 4u);
    EXPECT_EQ(reply[2], 0x02);
    // The port's peer is the sender of the datagram taken.
    EXPECT_EQ(links.udp.peer(), (Ipv4Endpoint{kLoopback, other_port.port()}));
    EXPECT_FALSE(links.udp.is_open());
}

}  // namespace
}  // namespace kv
