/*
 * Drives tapped UDP sockets and serial ports, mostly over real loopback sockets and
 * pseudo-terminals, and checks what the tap hands to its recorder. Each test gives the tap a
 * Records object, sends traffic through the wrapped transport, and then compares either the raw
 * records or the decoded lines that lines_of makes from them. A recorder can be set or cleared
 * while a socket or port is open, and traffic that passes without one leaves no record. The rig
 * tests do the same through a whole device session, with a simulated unit answering.
 */
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QUdpSocket>
#include <memory>
#include <vector>

#include "transports/qt_serial_port.h"
#include "transports/qt_udp_socket.h"
#include "multiview/multiview_read_back.h"
#include "protocol/multiview_codec.h"
#include "support/hex.h"
#include "support/loopback_rig.h"
#include "support/pty_pair.h"
#include "support/udp_ports.h"
#include "traffic/traffic_lines.h"
#include "traffic/traffic_tap.h"

namespace kv::traffic {
namespace {

using test::from_hex;
using test::kLoopback;

// Keeps the records in the order they are reported, so a test can index them as sent first,
// received next. The vector has no lock: a test must not read it while traffic is still being
// recorded.
class Records final : public Recorder {
public:
    void record(const Record& r) override { all.push_back(r); }
    std::vector<Record> all;
};

std::vector<Line> lines_of(const std::vector<Record>& records) {
    // One maker takes the whole run, because a frame may be spread over several records and has to
    // be joined across calls to take.
    LineMaker maker;
    std::vector<Line> lines;
    for (const Record& r : records) {
        for (Line& line : maker.take(r))
            lines.push_back(std::move(line));
    }
    // Hands over what the maker still holds after the last record; without it a line that was
    // waiting for more bytes would be missing from the result.
    for (Line& line : maker.flush())
        lines.push_back(std::move(line));
    return lines;
}

// ---- UDP ---------------------------------------------------------------------

class TappedUdp : public testing::Test {
protected:
    // Port 0 lets the system choose a free port, which the tests then read back with localPort().
    TappedUdp() { EXPECT_TRUE(peer.bind(QHostAddress(QHostAddress::LocalHost), 0)); }

    std::unique_ptr<DatagramSocket> bound_socket() {
        auto socket = factory.create();
        EXPECT_NE(socket, nullptr);
        // Kept for peer_sends, which has no other way to know where the socket is. Call
        // bound_socket first; a second call would redirect peer_sends to the newer socket.
        local_port = test::free_udp_port();
        EXPECT_TRUE(socket->bind({kLoopback, local_port}, false));
        return socket;
    }
    std::string peer_text() const { return "127.0.0.1:" + std::to_string(peer.localPort()); }
    void peer_sends(const Bytes& bytes) {
        peer.writeDatagram(reinterpret_cast<const char*>(bytes.data()),
                           static_cast<qint64>(bytes.size()), QHostAddress(QHostAddress::LocalHost),
                           local_port);
        peer.waitForBytesWritten(1000);
    }
    bool peer_got(std::size_t size) {
        if (!peer.hasPendingDatagrams() && !peer.waitForReadyRead(1000))
            return false;
        // Only the size is compared. The zero-length read then discards the datagram, so that the
        // next call judges the next datagram and not this one again.
        return peer.pendingDatagramSize() == static_cast<qint64>(size) &&
               peer.readDatagram(nullptr, 0) >= 0;
    }

    QtDatagramSocketFactory qt_sockets;
    Tap tap;
    // Built from the two members above, so it has to stay declared after them.
    TappedSocketFactory factory{qt_sockets, tap};
    Records records;
    QUdpSocket peer;
    std::uint16_t local_port = 0;
};

TEST_F(TappedUdp, ASocketReportsEachDatagramItSendsAndReceivesWithItsPeer) {
    tap.set_recorder(&records);
    auto socket = bound_socket();
    // A whole frame of 20 bytes: 14 00 is that length, and FA 01 is 0x1FA, the sum of the 17 bytes
    // before it, both low byte first.
    const Bytes request = from_hex("A5 6C 14 00 A1 01 01 00 00 00 00 00 00 00 00 00 32 FA 01 AE");
    const Bytes reply = from_hex("33 41 6C 6C 2E");
    ASSERT_TRUE(socket->send_to(request.data(), request.size(), {kLoopback, peer.localPort()}));
    EXPECT_TRUE(peer_got(request.size()));
    peer_sends(reply);
    ASSERT_TRUE(socket->wait_readable(std::chrono::milliseconds(1000)));
    const auto got = socket->receive();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->bytes, reply);

    // Stops the test here on a wrong count, since the indexing below needs both records. The peer
    // is the destination for the sent one and the sender for the received one, hence the same text
    // twice.
    ASSERT_EQ(records.all.size(), 2u);
    EXPECT_EQ(records.all[0].link, Link::Udp);
    EXPECT_EQ(records.all[0].direction, Direction::Sent);
    EXPECT_EQ(records.all[0].peer, peer_text());
    EXPECT_EQ(records.all[0].bytes, request);
    EXPECT_EQ(records.all[1].link, Link::Udp);
    EXPECT_EQ(records.all[1].direction, Direction::Received);
    EXPECT_EQ(records.all[1].peer, peer_text());
    EXPECT_EQ(records.all[1].bytes, reply);
}

TEST_F(TappedUdp, WithoutARecorderNothingIsSeenAndTheSocketWorksAllTheSame) {
    auto socket = bound_socket();
    const Bytes bytes = from_hex("41 6C 6C 23 2E");
    // Off, on, off again: only the middle datagrams are seen.
    for (int round = 0; round < 3; ++round) {
        // The socket is already open when the recorder changes, so the switch must take effect on
        // existing sockets and not just on those created later.
        tap.set_recorder(round == 1 ? &records : nullptr);
        ASSERT_TRUE(socket->send_to(bytes.data(), bytes.size(), {kLoopback, peer.localPort()}));
        EXPECT_TRUE(peer_got(bytes.size()));
        peer_sends(bytes);
        ASSERT_TRUE(socket->wait_readable(std::chrono::milliseconds(1000)));
        EXPECT_TRUE(socket->receive());
    }
    // Three rounds carry six datagrams; the two of round 1 are the ones recorded.
    ASSERT_EQ(records.all.size(), 2u);
    EXPECT_EQ(records.all[0].direction, Direction::Sent);
    EXPECT_EQ(records.all[1].direction, Direction::Received);
}

// A socket whose sends all fail, as on a network that is down.
class RefusingSockets final : public DatagramSocketFactory {
public:
    class Socket final : public DatagramSocket {
    public:
        bool bind(Ipv4Endpoint, bool) override { return true; }
        bool send_to(const std::uint8_t*, std::size_t, Ipv4Endpoint) override { return false; }
        bool wait_readable(std::chrono::milliseconds) override { return false; }
        std::optional<Datagram> receive() override { return std::nullopt; }
    };
    std::unique_ptr<DatagramSocket> create() override { return std::make_unique<Socket>(); }
};

// The wrapper has to pass the failure on and look at the result before it reports. An empty
// receive must leave no record either.
TEST(TappedSockets, ADatagramThatDidNotLeaveIsNotReported) {
    RefusingSockets refusing;
    Tap tap;
    Records records;
    tap.set_recorder(&records);
    TappedSocketFactory factory(refusing, tap);
    auto socket = factory.create();
    const Bytes bytes = from_hex("41 6C 6C 23 2E");
    EXPECT_FALSE(socket->send_to(bytes.data(), bytes.size(), {kLoopback, 7000}));
    EXPECT_FALSE(socket->receive());
    EXPECT_TRUE(records.all.empty());
}

// ---- Through the panel's road, with the simulator as the unit ------------------

class TappedRig : public testing::Test, protected test::LoopbackRig {
protected:
    TappedRig() {
        services.sockets = &tapped_sockets;
        // The wrapper takes ownership of the real port. Both transports share one tap, so
        // whichever link a test uses, its traffic lands in the same records.
        links.serial.port().set_port(
            std::make_unique<TappedSerialPort>(std::make_unique<QtSerialPort>(), tap));
        tap.set_recorder(&records);
    }

    Tap tap;
    // The LoopbackRig base is built before these members, so its sockets can already be wrapped
    // here; tap must stay declared above.
    TappedSocketFactory tapped_sockets{sockets, tap};
    Records records;
};

TEST_F(TappedRig, TheReadBackOverTheNetworkShowsTheRequestAndTheUnitsReply) {
    device_on_loopback(sim::MultiviewerDevice{});
    list_on_loopback(0xA1, 1, /*selected=*/true);
    ASSERT_EQ(read_back_multiview(session()), AskOutcome::Taken);

    const std::string unit = "127.0.0.1:" + std::to_string(services.udp.device_port);
    const auto lines = lines_of(records.all);
    // Taken means the reply has been applied, so both directions are on record by now without a
    // further wait.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].direction, Direction::Sent);
    EXPECT_EQ(lines[0].peer, unit);
    EXPECT_EQ(lines[0].decoded.command, "Get all data request");
    EXPECT_EQ(lines[1].direction, Direction::Received);
    EXPECT_EQ(lines[1].peer, unit);
    EXPECT_EQ(lines[1].decoded.command, "Get all data reply");
    EXPECT_FALSE(lines[1].decoded.malformed()) << meaning_text(lines[1].decoded);
}

TEST_F(TappedRig, ASetCommandOverTheNetworkIsOneSentLine) {
    device_on_loopback(sim::MultiviewerDevice{});
    list_on_loopback(0xA1, 1, /*selected=*/true);
    DeviceSession& unit = session();
    ASSERT_TRUE(unit.send(build_set_layout_frame(unit.header(), 9)));
    ASSERT_TRUE(log_reaches(1));
    const auto lines = lines_of(records.all);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].direction, Direction::Sent);
    EXPECT_EQ(lines[0].peer, "127.0.0.1:" + std::to_string(services.udp.device_port));
    // The text shows the arguments coming back out of the frame: 9 as windows=9, and type 0xA1
    // with number 1 as device=A1/01.
    EXPECT_EQ(meaning_text(lines[0].decoded), "Set layout: windows=9 device=A1/01 link=1");
}

TEST_F(TappedRig, TheReadBackOverThePtyShowsTheRequestAndTheWholeReplyOnce) {
    device_on_line(sim::MultiviewerDevice{});
    ASSERT_EQ(read_back_multiview(session()), AskOutcome::Taken);

    // The reply comes in several reads; the log shows it as one frame.
    std::size_t received_reads = 0;
    for (const Record& r : records.all) {
        EXPECT_EQ(r.link, Link::Serial);
        EXPECT_EQ(r.peer, line->slave_path());
        // The comparison adds 1 for a received record and 0 for a sent one.
        received_reads += r.direction == Direction::Received;
    }
    // How many reads the reply takes depends on timing, so just a lower bound is checked; the line
    // count below is exact.
    EXPECT_GE(received_reads, 1u);
    const auto lines = lines_of(records.all);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].direction, Direction::Sent);
    EXPECT_EQ(lines[0].decoded.command, "Get all data request");
    EXPECT_EQ(lines[1].direction, Direction::Received);
    EXPECT_EQ(lines[1].decoded.command, "Get all data reply");
    EXPECT_FALSE(lines[1].decoded.malformed()) << meaning_text(lines[1].decoded);
}

// ---- A serial port on a pseudo-terminal ---------------------------------------

TEST(TappedSerial, APortReportsWhatItWritesAndReadsUnderTheNameItWasOpenedWith) {
    test::PtyPair pty;
    ASSERT_TRUE(pty.valid());
    Tap tap;
    Records records;
    TappedSerialPort port(std::make_unique<QtSerialPort>(), tap);
    ASSERT_TRUE(port.open(pty.slave_path(), 9600));

    const Bytes text = from_hex("33 56 31 2C 34 2C 38 2E");  // "3V1,4,8."
    ASSERT_EQ(port.write(text.data(), text.size()), static_cast<long long>(text.size()));
    // Takes the first text off the line, so that the same check after the second write sees the
    // second text alone.
    EXPECT_EQ(pty.read_master(text.size(), std::chrono::seconds(2)), text);
    EXPECT_TRUE(records.all.empty());  // no recorder yet

    tap.set_recorder(&records);
    ASSERT_EQ(port.write(text.data(), text.size()), static_cast<long long>(text.size()));
    EXPECT_EQ(pty.read_master(text.size(), std::chrono::seconds(2)), text);
    // A frame of 29 bytes (1D 00) whose sum, 0x227, stands as 27 02 before the end byte.
    const Bytes reply = from_hex(
        "A5 6C 1D 00 82 01 00 00 00 00 00 00 00 00 00 00 52 00 01 02 03 04 05 06 07 08"
        " 27 02 AE");
    ASSERT_TRUE(pty.write_master(reply));
    ASSERT_TRUE(port.wait_readable(std::chrono::milliseconds(2000)));
    Bytes got(reply.size());
    std::size_t have = 0;
    // A read may return part of the frame, so this goes on until all 29 bytes are in or a wait
    // times out. Each read is limited to the space left in got.
    while (have < reply.size() && port.wait_readable(std::chrono::milliseconds(2000))) {
        const long long n = port.read(got.data() + have, reply.size() - have);
        ASSERT_GT(n, 0);
        have += static_cast<std::size_t>(n);
    }
    EXPECT_EQ(got, reply);

    // The first write went out before the recorder was set, so record 0 is the second write, and
    // at least one read must follow it.
    ASSERT_GE(records.all.size(), 2u);
    EXPECT_EQ(records.all[0].direction, Direction::Sent);
    EXPECT_EQ(records.all[0].link, Link::Serial);
    EXPECT_EQ(records.all[0].peer, pty.slave_path());
    EXPECT_EQ(records.all[0].bytes, text);
    Bytes received;
    for (std::size_t i = 1; i < records.all.size(); ++i) {
        EXPECT_EQ(records.all[i].direction, Direction::Received);
        EXPECT_EQ(records.all[i].peer, pty.slave_path());
        // The split into reads is not fixed, so the pieces are joined in order and compared as a
        // whole.
        received.insert(received.end(), records.all[i].bytes.begin(), records.all[i].bytes.end());
    }
    EXPECT_EQ(received, reply);
    const auto lines = lines_of(records.all);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(meaning_text(lines[0].decoded), "Route text: input=3 outputs=1,4,8");
    EXPECT_EQ(lines[1].decoded.command, "Route read-back reply");
    port.close();
}

}  // namespace
}  // namespace kv::traffic
