#include <gtest/gtest.h>

#include <QHostAddress>
#include <QUdpSocket>
#include <span>

#include "matrix/matrix_rules.h"
#include "matrix/route_read_back.h"
#include "matrix_link_support.h"
#include "protocol/matrix_texts.h"
#include "protocol/route_reply.h"
#include "support/pty_pair.h"

namespace kv {
namespace {

using Calls = std::vector<std::string>;

// Builds the drawing calls expected for a row. Values outside 1 to 8 have no picture and are
// skipped, so 5, 0, 5, 5, 5, 5, 5, 5 gives seven calls and none for output 2.
Calls status_calls(const MatrixRow& row) {
    Calls calls;
    for (int j = 1; j <= 8; ++j) {
        const int v = row[static_cast<std::size_t>(j - 1)];
        if (v >= 1 && v <= 8) {
            calls.push_back("status " + std::to_string(j) + " = " + std::to_string(v));
        }
    }
    return calls;
}

class RouteReadBack : public testing::Test, protected test::MatrixLinkFixture {
protected:
    // The read-back as the matrix page runs it on the selected switcher: the
    // OUTPUT STATUS row shows the switcher's routes whenever something was read,
    // reply or not.
    std::optional<AskOutcome> read_and_show() {
        const auto read = read_routes(session());
        if (read) {
            refresh_status_images(session().switcher.routes, view);
        }
        return read;
    }
    MatrixRow& routes() { return session().switcher.routes; }
};

TEST_F(RouteReadBack, OverTheNetworkTakesTheFirstReplyAndEndsThere) {
    sim::MatrixDevice switcher;
    switcher.routes = {2, 2, 5, 1, 8, 7, 3, 4};
    switcher.number = 9;
    switcher_on_network(switcher);
    state.m_device_list[0].device_number = 9;
    state.m_device_list[0].device_type = 0x81;
    test::TraceCapture traces;

    EXPECT_EQ(read_and_show(), AskOutcome::Taken);

    EXPECT_EQ(routes(), (MatrixRow{2, 2, 5, 1, 8, 7, 3, 4}));
    EXPECT_EQ(view.take(), status_calls({2, 2, 5, 1, 8, 7, 3, 4}));
    // One datagram read, the reply; no further attempt after it was taken.
    EXPECT_EQ(traces.lines(), (Calls{"readLen = 29 \n", "read matrix \n"}));
    EXPECT_FALSE(links.udp.is_open());
    ASSERT_EQ(simulator.log()->size(), 1u);
    // The request is fixed at 0x82 / 0x01 whatever device is selected.
    EXPECT_EQ(simulator.log()->entries()[0].bytes, route_read_back_frame(kModeNetwork));
    // The datagram read was the switcher's whole 29-byte reply.
    EXPECT_EQ(simulator.log()->entries()[0].reply_size, route_reply::kLength);
    EXPECT_TRUE(simulator.log()->entries()[0].faults.empty());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(RouteReadBack, OverTheSerialLineTakesTheWholeReply) {
    sim::MatrixDevice switcher;
    switcher.routes = {8, 7, 6, 5, 4, 3, 2, 1};
    switcher_on_line(switcher);
    test::TraceCapture traces;

    EXPECT_EQ(read_and_show(), AskOutcome::Taken);

    EXPECT_EQ(routes(), (MatrixRow{8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(view.take(), status_calls({8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(traces.lines(), Calls{"read matrix \n"});
    ASSERT_EQ(simulator.log()->size(), 1u);
    EXPECT_EQ(simulator.log()->entries()[0].bytes, route_read_back_frame(kModeSerial));
    EXPECT_EQ(simulator.log()->entries()[0].link, sim::Link::serial);
    EXPECT_EQ(simulator.log()->entries()[0].reply_size, route_reply::kLength);
}

TEST_F(RouteReadBack, AClosedSerialPortSendsNothingAndShowsNothing) {
    sim::MatrixDevice switcher;
    switcher.routes = {6, 6, 6, 6, 6, 6, 6, 6};
    device_on_line(switcher, /*open_port=*/false);
    routes() = {3, 3, 3, 3, 3, 3, 3, 3};
    test::TraceCapture traces;
    EXPECT_EQ(read_and_show(), std::nullopt);
    EXPECT_TRUE(view.take().empty());
    EXPECT_TRUE(traces.lines().empty());
    EXPECT_FALSE(links.serial.port().is_open());
    EXPECT_EQ(routes(), (MatrixRow{3, 3, 3, 3, 3, 3, 3, 3}));

    // The first request the switcher hears is the one sent once the port is open.
    ASSERT_TRUE(links.serial.port().open_port(line->slave_path(), 115200));
    EXPECT_EQ(read_and_show(), AskOutcome::Taken);
    ASSERT_EQ(simulator.log()->size(), 1u);
    EXPECT_EQ(simulator.log()->entries()[0].bytes, route_read_back_frame(kModeSerial));
    EXPECT_EQ(routes(), (MatrixRow{6, 6, 6, 6, 6, 6, 6, 6}));
}

// A mode that names no link names no switcher to read from: nothing is asked.
TEST_F(RouteReadBack, AnUnknownConnectionModeReadsNothing) {
    state.m_eState = 5;
    EXPECT_EQ(selected_session(state, sessions), nullptr);
}

TEST_F(RouteReadBack, WithNoDeviceSelectedTheOperatorIsAskedForOneAndTheRowIsRefreshed) {
    routes() = {4, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(read_and_show(), AskOutcome::NotSent);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Please choose a device");
    EXPECT_EQ(view.take(), Calls{"status 1 = 4"});
    EXPECT_FALSE(links.udp.is_open());
}

// One faulty way of answering, used for both the network and the serial suite; the name becomes
// part of the test name.
struct BadReply {
    const char* name;
    sim::Faults faults;
};

class BadNetworkReply : public RouteReadBack, public testing::WithParamInterface<BadReply> {};

// Whatever the reply's fault, the routes stay as they were; the row is refreshed
// from them all the same.
TEST_P(BadNetworkReply, LeavesTheRoutesAsTheyWere) {
    sim::MatrixDevice switcher;
    switcher.routes = {2, 2, 2, 2, 2, 2, 2, 2};
    auto device = switcher_on_network(switcher);
    device->set_faults(GetParam().faults);
    routes() = {5, 0, 5, 5, 5, 5, 5, 5};

    EXPECT_NE(read_and_show(), AskOutcome::Taken);

    EXPECT_EQ(routes(), (MatrixRow{5, 0, 5, 5, 5, 5, 5, 5}));
    EXPECT_EQ(view.take(), status_calls({5, 0, 5, 5, 5, 5, 5, 5}));
    EXPECT_FALSE(links.udp.is_open());
    EXPECT_EQ(simulator.log()->size(), 1u);
}

// The 1500 ms delay works as a fault only as long as the network bound is shorter than that.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadNetworkReply,
    testing::Values(BadReply{"another_command_at_byte_16", test::flipped_byte(16)},
                    // The reply in datagrams of 20 and 9 bytes: neither holds the routes.
                    BadReply{"split_into_short_datagrams", test::in_pieces(20, 0)},
                    BadReply{"too_late", test::delayed(1500)}, BadReply{"none", test::silent()}),
    [](const testing::TestParamInfo<BadReply>& info) { return std::string(info.param.name); });

TEST_F(RouteReadBack, ALateReplyIsWaitedForNoLongerThanTheBound) {
    auto device = switcher_on_network();
    device->set_faults(test::delayed(3000));
    const auto start = clock.now_ms();
    EXPECT_NE(read_and_show(), AskOutcome::Taken);
    const auto took = clock.now_ms() - start;
    EXPECT_GE(took, route_read_back_bound_ms(kModeNetwork) - 5);
    EXPECT_LT(took, 2900) << "the wait ends at its bound, not at the reply";
}

// Sends a good-looking route reply (every output on input 7) to the panel from
// `from`, once, while the read-back waits.
void forge_reply_while_waiting(Services& services, QUdpSocket& from, bool& sent) {
    // The hook keeps references, so the socket and the flag must live until the read is over. It
    // can run many times during one wait, and the flag limits it to a single datagram.
    services.while_waiting = [&services, &from, &sent] {
        if (sent)
            return;
        sent = true;
        // Nine data bytes, as the routes come after one leading byte. The temporary vector lives
        // until build_frame has returned, so the pointer into it stays valid for the call.
        const Bytes forged =
            build_frame(0x82, 1, 1, 0x52, std::vector<std::uint8_t>(9, 7).data(), 9);
        from.writeDatagram(reinterpret_cast<const char*>(forged.data()),
                           static_cast<qint64>(forged.size()),
                           QHostAddress(QHostAddress::LocalHost), services.udp.local_port);
    };
}

TEST_F(RouteReadBack, RepliesFromAnotherAddressAreDroppedAndTheDevicesOwnIsTaken) {
    sim::MatrixDevice switcher;
    switcher.routes = {6, 6, 6, 6, 1, 1, 1, 1};
    auto device = switcher_on_network(switcher);
    // The switcher answers late; meanwhile another host sends a good-looking reply.
    device->set_faults(test::delayed(300));
    QUdpSocket other_host;
    ASSERT_TRUE(other_host.bind(QHostAddress("127.0.0.2"), services.udp.device_port));
    bool sent = false;
    forge_reply_while_waiting(services, other_host, sent);
    test::TraceCapture traces;

    EXPECT_EQ(read_and_show(), AskOutcome::Taken);

    EXPECT_TRUE(sent);
    EXPECT_EQ(routes(), (MatrixRow{6, 6, 6, 6, 1, 1, 1, 1}));
    EXPECT_EQ(traces.lines(), (Calls{"readLen = 29 \n", "read matrix \n"}));
    // The one datagram judged was the switcher's reply to the one request.
    ASSERT_EQ(simulator.log()->size(), 1u);
    EXPECT_EQ(simulator.log()->entries()[0].bytes, route_read_back_frame(kModeNetwork));
    EXPECT_EQ(simulator.log()->entries()[0].reply_size, route_reply::kLength);
}

// The search lists a unit that answers from another port than 7000; its routes
// must be readable too, so only the address is compared.
TEST_F(RouteReadBack, AReplyFromTheDevicesAddressIsTakenWhateverItsPort) {
    auto device = switcher_on_network();
    device->set_faults(test::silent());
    QUdpSocket other_port;
    ASSERT_TRUE(other_port.bind(QHostAddress(QHostAddress::LocalHost), 0));
    bool sent = false;
    forge_reply_while_waiting(services, other_port, sent);

    EXPECT_EQ(read_and_show(), AskOutcome::Taken);

    EXPECT_TRUE(sent);
    EXPECT_EQ(routes(), (MatrixRow{7, 7, 7, 7, 7, 7, 7, 7}));
}

TEST_F(RouteReadBack, ValuesOutsideOneToEightAreKeptButShowNothing) {
    sim::MatrixDevice switcher;
    switcher.routes = {0, 9, 3, 255, 5, 6, 7, 8};
    switcher_on_network(switcher);
    EXPECT_EQ(read_and_show(), AskOutcome::Taken);
    EXPECT_EQ(routes(), (MatrixRow{0, 9, 3, 255, 5, 6, 7, 8}));
    EXPECT_EQ(view.take(), (Calls{"status 3 = 3", "status 5 = 5", "status 6 = 6", "status 7 = 7",
                                  "status 8 = 8"}));
}

class BadSerialReply : public RouteReadBack, public testing::WithParamInterface<BadReply> {};

TEST_P(BadSerialReply, LeavesTheRoutesAsTheyWere) {
    sim::MatrixDevice switcher;
    switcher.routes = {2, 2, 2, 2, 2, 2, 2, 2};
    auto device = switcher_on_line(switcher);
    device->set_faults(GetParam().faults);
    routes() = {4, 4, 4, 4, 4, 4, 4, 0};

    EXPECT_NE(read_and_show(), AskOutcome::Taken);

    EXPECT_EQ(routes(), (MatrixRow{4, 4, 4, 4, 4, 4, 4, 0}));
    EXPECT_EQ(view.take(), status_calls({4, 4, 4, 4, 4, 4, 4, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BadSerialReply,
    testing::Values(BadReply{"another_command_at_byte_16", test::flipped_byte(16)},
                    // Only 20 of the 29 bytes are in before the polls end.
                    BadReply{"incomplete_in_time", test::in_pieces(10, 900)},
                    BadReply{"none", test::silent()}),
    [](const testing::TestParamInfo<BadReply>& info) { return std::string(info.param.name); });

// The progress bar is sized for the bound; a silent switcher on the line holds
// the window no longer.
TEST_F(RouteReadBack, ASilentSwitcherOnTheLineIsWaitedForTheBoundOnly) {
    auto device = switcher_on_line();
    device->set_faults(test::silent());
    const auto start = clock.now_ms();
    EXPECT_NE(read_and_show(), AskOutcome::Taken);
    const auto took = clock.now_ms() - start;
    EXPECT_GE(took, route_read_back_bound_ms(kModeSerial));
    EXPECT_LT(took, route_read_back_bound_ms(kModeSerial) + 100);
}

// Plays the switcher on a pseudo-terminal by hand, so bytes can be left on the
// line before the request.
class ReadBackOnARawLine : public RouteReadBack {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.valid());
        state.m_eState = kModeSerial;
        ASSERT_TRUE(links.serial.port().open_port(pty.slave_path(), 9600));
    }
    static Bytes reply(std::uint8_t route) {
        const std::vector<std::uint8_t> data = {0,     route, route, route, route,
                                                route, route, route, route};
        return build_frame(0x82, 1, 0, 0x52, data.data(), data.size());
    }

    test::PtyPair pty;
};

TEST_F(ReadBackOnARawLine, BytesLeftOnTheLineBeforeTheRequestNeverBecomeRoutes) {
    ASSERT_TRUE(pty.write_master(reply(7)));
    ASSERT_TRUE(pty.wait_line_input(29));
    bool answered = false;
    services.while_waiting = [&] {
        if (answered)
            return;
        answered = true;
        // The request is on the line by now; answer it.
        const auto request = pty.read_master(20, std::chrono::seconds(2));
        EXPECT_EQ(request, route_read_back_frame(kModeSerial));
        EXPECT_TRUE(pty.write_master(reply(3)));
    };
    EXPECT_EQ(read_and_show(), AskOutcome::Taken);
    EXPECT_TRUE(answered);
    EXPECT_EQ(routes(), (MatrixRow{3, 3, 3, 3, 3, 3, 3, 3}));
}

TEST_F(ReadBackOnARawLine, AReplyStillShortWhenThePollsEndIsNotTaken) {
    bool answered = false;
    services.while_waiting = [&] {
        if (answered)
            return;
        answered = true;
        pty.read_master(20, std::chrono::seconds(2));
        const Bytes whole = reply(5);
        EXPECT_TRUE(pty.write_master(std::span(whole.data(), 28)));
    };
    routes() = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_NE(read_and_show(), AskOutcome::Taken);
    EXPECT_TRUE(answered);
    EXPECT_EQ(routes(), (MatrixRow{1, 1, 1, 1, 1, 1, 1, 1}));
}

}  // namespace
}  // namespace kv
