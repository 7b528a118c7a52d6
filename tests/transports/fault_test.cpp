/*
 * Puts the search, command and read-back code in front of real UDP sockets and pseudo-terminals,
 * then checks both the outcome and what is left in the device record. The fixtures share a
 * loopback rig that supplies the session, links, services and recorded messages. A read-back
 * blocks the test thread, so a helper thread plays the device meanwhile; it is joined before the
 * record is checked, because the helper borrows locals of the test. The serial cases come from a
 * table with one row per kind of read-back, while the network cases script the replies one by one.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QHostAddress>
#include <QUdpSocket>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

#include "app/device_search.h"
#include "core/multiview_support.h"
#include "matrix/route_read_back.h"
#include "matrix/switcher_commands.h"
#include "multiview/multiview_read_back.h"
#include "protocol/matrix_texts.h"
#include "sim/hub.h"
#include "sim/matrix_device.h"
#include "sim/multiviewer_device.h"
#include "support/loopback_rig.h"
#include "support/pty_pair.h"
#include "support/raw_udp.h"
#include "support/recording_search_view.h"

// Faults of the outside world on the real transports: a local port held by
// another program, a serial adapter pulled out in the middle of a read-back,
// and devices that answer twice or from somewhere else. Outcomes are asserted;
// the times checked are the waits' own bounds, with room for a loaded machine.
namespace kv {
namespace {

using Steady = std::chrono::steady_clock;
using test::PtyPair;
using test::RawUdp;

// Added to upper limits only, so a finish up to 1.5 s late still passes.
constexpr std::int64_t kLoadSlackMs = 1500;

std::int64_t ms_since(Steady::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - start).count();
}

// CPU time of the calling thread: what a wait costs while the device is gone.
std::int64_t thread_cpu_ms() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    // Microseconds of user and system time are summed before dividing, so 600 us and 600 us count
    // as 1 ms, not 0.
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

class Faults : public testing::Test, protected test::LoopbackRig {};

TEST_F(Faults, APortHeldElsewhereStopsSearchAndCommandsUntilItIsFree) {
    sim::Hub& hub = simulator.add_hub(sim::Hub::make_matrices(1, simulator.log()));
    std::string error;
    ASSERT_TRUE(simulator.start(&error)) << error;
    services.udp.device_port = hub.port();

    auto holder = std::make_unique<QUdpSocket>();
    // DontShareAddress makes a second bind to this port fail. The socket lives on the heap so that
    // the test can release the port halfway through.
    ASSERT_TRUE(holder->bind(QHostAddress(QHostAddress::AnyIPv4), services.udp.local_port,
                             QAbstractSocket::DontShareAddress));
    test::RecordingSearchView view;
    EXPECT_EQ(network_search(state, links, view), 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Create socket err");

    // A switcher listed before the port was taken gets nothing either.
    list_on_loopback(0x82, 1, /*selected=*/true);
    const std::string text = one_to_all_text(3);
    EXPECT_FALSE(send_matrix_text(session(), text));
    // Gives a datagram that went out despite the false result time to reach the simulator; an
    // empty log checked at once would prove little.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(simulator.log()->entries().size(), 0u);
    EXPECT_FALSE(links.udp.is_open());

    // Destroying the socket frees the port. The same links and view are used again, so the earlier
    // failure must not stick.
    holder.reset();
    EXPECT_EQ(network_search(state, links, view), 1);
    EXPECT_EQ(view.entries, std::vector<std::string>{"MATRIX1_127.0.0.1"});
    EXPECT_TRUE(send_matrix_text(session(), text));
    // The log was empty until now: entry 0 comes from the search and entry 1 is the command.
    ASSERT_TRUE(log_reaches(2));
    EXPECT_EQ(received(1), text);
    EXPECT_EQ(messages.shown.size(), 1u);
}

// Which read-back is cut short, and what a whole reply does to the record.
struct ReadBackCase {
    // Becomes part of a directory name and the test's suffix, so it must be unique and hold only
    // characters gtest accepts in names.
    const char* name;
    Bytes reply;
    int bound_ms;
    std::function<bool(DeviceSession&)> read;
    // Looks only at the record. It must be false before a whole reply has been taken, or the check
    // after the loss means nothing.
    std::function<bool(const DeviceSession&)> applied;
};

sim::MatrixDevice switcher_routed() {
    sim::MatrixDevice device;
    // Differs from 1 to 8 in every position and is not one repeated number, so a record that was
    // never filled is unlikely to match.
    device.routes = {2, 7, 5, 1, 8, 3, 3, 4};
    return device;
}

std::vector<ReadBackCase> read_back_cases() {
    return {
        {"matrix", sim::build_route_reply(switcher_routed(), sim::Link::serial),
         route_read_back_bound_ms(kModeSerial),
         [](DeviceSession& s) { return read_routes(s) == AskOutcome::Taken; },
         [](const DeviceSession& s) { return s.switcher.routes == switcher_routed().routes; }},
        {"multiviewer", sim::build_all_data_reply(test::sample_multiviewer(), sim::Link::serial),
         multiview_read_back::kSerialBoundMs,
         [](DeviceSession& s) { return read_back_multiview(s) == AskOutcome::Taken; },
         [](const DeviceSession& s) { return s.multiviewer.windows[15].umd_text == u"演播室"; }},
    };
}

class SerialLoss : public testing::TestWithParam<ReadBackCase>, protected test::LoopbackRig {
protected:
    SerialLoss() {
        // Process id and case name keep parallel runs and the two cases apart, as in
        // kv-loss-4321-matrix/tty.
        const auto dir = std::filesystem::temp_directory_path() /
                         ("kv-loss-" + std::to_string(::getpid()) + "-" + GetParam().name);
        std::filesystem::create_directories(dir);
        link_ = (dir / "tty").string();
        // No search runs here; the state is filled in by hand as one serial device, selected at
        // index 0.
        state.m_eState = kModeSerial;
        state.m_device_list_source = DeviceListSource::Serial;
        state.m_found_count = 1;
        state.m_device_index = 0;
    }
    ~SerialLoss() override {
        // Closes the port before its name disappears, also when an assertion ended the test early.
        // The whole parent directory is deleted, so link_ must stay in a directory of its own.
        links.serial.port().close_port(0);
        std::filesystem::remove_all(std::filesystem::path(link_).parent_path());
    }

    // The port's name stays; the adapter behind it changes, as when the same
    // cable is plugged in again.
    void plug(const PtyPair& line) {
        // create_symlink throws if the name exists, so the old link goes first; removing a missing
        // one is no error.
        std::filesystem::remove(link_);
        std::filesystem::create_symlink(line.slave_path(), link_);
    }

    std::string link_;
};

TEST_P(SerialLoss, TheLineGoingAwayMidReplyEndsTheWaitQuietlyAndConnectOpensItAgain) {
    const ReadBackCase& c = GetParam();
    auto first = std::make_unique<PtyPair>();
    ASSERT_TRUE(first->valid());
    plug(*first);
    ASSERT_TRUE(links.serial.port().open_port(link_, 115200));

    // Waits for the request, sends the first half of the reply (size / 2 rounds down, so 21 bytes
    // would give 10), and hangs up 100 ms later, while the reader is still waiting for the rest.
    std::thread device([&] {
        first->read_master(20, std::chrono::milliseconds(500));
        const Bytes half(c.reply.begin(), c.reply.begin() + c.reply.size() / 2);
        first->write_master(half);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        first->close_master();
    });
    const auto start = Steady::now();
    const auto cpu_start = thread_cpu_ms();
    EXPECT_FALSE(c.read(session()));
    const auto cpu = thread_cpu_ms() - cpu_start;
    const auto took = ms_since(start);
    device.join();
    std::printf("%s read-back after the loss: %lld ms, %lld ms CPU\n", c.name,
                static_cast<long long>(took), static_cast<long long>(cpu));

    // Nothing in the test closed the port; the read-back itself must have noticed the loss. Half a
    // reply must also leave the record unapplied.
    EXPECT_FALSE(links.serial.port().is_open());
    EXPECT_FALSE(c.applied(session()));
    EXPECT_LE(took, c.bound_ms + kLoadSlackMs);
    // A wait that spun on the dead port would burn most of the bound.
    EXPECT_LT(cpu, 300) << "waited " << took << " ms";

    // Plugged in again under the same name: Connect opens it, the read-back works.
    PtyPair second;
    ASSERT_TRUE(second.valid());
    plug(second);
    ASSERT_TRUE(links.serial.port().open_port(link_, 115200));
    std::thread again([&] {
        second.read_master(20, std::chrono::milliseconds(500));
        second.write_master(c.reply);
    });
    EXPECT_TRUE(c.read(session()));
    again.join();
    EXPECT_TRUE(c.applied(session()));
}

INSTANTIATE_TEST_SUITE_P(ReadBacks, SerialLoss, testing::ValuesIn(read_back_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A switcher on loopback played by the test: it answers each read-back as told.
class PlayedSwitcher : public testing::Test, protected test::LoopbackRig {
protected:
    PlayedSwitcher() {
        // The port is chosen first because both ends need it: the services send to it and the
        // played device binds it.
        services.udp.device_port = test::free_udp_port();
        device_ = std::make_unique<RawUdp>(test::kLoopback, services.udp.device_port);
        list_on_loopback(0x82, 1, /*selected=*/true);
    }

    // Reads the routes while the device sends `replies` from `from` on request.
    bool read_with(std::vector<Bytes> replies, std::uint32_t from = test::kLoopback) {
        // The thread captures the arguments by reference, so it must be joined before returning.
        // The 3 s limit on the request keeps that join from hanging if none arrives.
        std::thread far([&] {
            auto request = device_->receive(3000);
            if (!request)
                return;
            // Port 0 lets the system pick a free one. The reply still goes to the requester's own
            // address and port, so only its source is wrong.
            RawUdp elsewhere(from, 0);
            for (const Bytes& reply : replies) {
                if (from == test::kLoopback)
                    device_->send(reply, request->second);
                else
                    elsewhere.send(reply, request->second);
            }
        });
        const bool taken = read_routes(session()) == AskOutcome::Taken;
        far.join();
        return taken;
    }

    static Bytes routes_reply(std::array<std::uint8_t, 8> routes) {
        sim::MatrixDevice device;
        device.routes = routes;
        return sim::build_route_reply(device, sim::Link::network);
    }

    std::unique_ptr<RawUdp> device_;
};

TEST_F(PlayedSwitcher, ARepeatedReplyIsTakenOnceAndNeverForTheNextReadBack) {
    ASSERT_TRUE(device_->bound());
    const Bytes first = routes_reply({1, 1, 1, 1, 2, 2, 2, 2});
    EXPECT_TRUE(read_with({first, first, first}));
    EXPECT_EQ(session().switcher.routes, (MatrixRow{1, 1, 1, 1, 2, 2, 2, 2}));

    // Copies of the first reply may still be queued. Different routes make one show up: taking it
    // would leave 1,1,1,1,2,2,2,2.
    EXPECT_TRUE(read_with({routes_reply({8, 7, 6, 5, 4, 3, 2, 1})}));
    EXPECT_EQ(session().switcher.routes, (MatrixRow{8, 7, 6, 5, 4, 3, 2, 1}));
}

TEST_F(PlayedSwitcher, AReplyFromAnotherAddressIsNotTakenAndTheBoundHolds) {
    ASSERT_TRUE(device_->bound());
    session().switcher.routes = {5, 5, 5, 5, 5, 5, 5, 5};
    const auto start = Steady::now();
    EXPECT_FALSE(read_with({routes_reply({1, 2, 3, 4, 5, 6, 7, 8})}, 0x7F000002u));
    const auto took = ms_since(start);
    EXPECT_EQ(session().switcher.routes, (MatrixRow{5, 5, 5, 5, 5, 5, 5, 5}));
    // The 5 ms allow for timer rounding and for ms_since cutting off fractions.
    EXPECT_GE(took, route_read_back_bound_ms(kModeNetwork) - 5);
    EXPECT_LE(took, route_read_back_bound_ms(kModeNetwork) + kLoadSlackMs);
}

TEST_F(PlayedSwitcher, ALateReplyIsLeftAndTheNextReadBackTakesItsOwn) {
    ASSERT_TRUE(device_->bound());
    session().switcher.routes = {5, 5, 5, 5, 5, 5, 5, 5};
    std::thread late([&] {
        auto request = device_->receive(3000);
        if (!request)
            return;
        // Counted from the request's arrival, so the reply leaves about 300 ms after the wait has
        // run out.
        std::this_thread::sleep_for(
            std::chrono::milliseconds(route_read_back_bound_ms(kModeNetwork) + 300));
        device_->send(routes_reply({3, 3, 3, 3, 3, 3, 3, 3}), request->second);
    });
    EXPECT_NE(read_routes(session()), AskOutcome::Taken);
    // Joining here makes sure the late reply was sent before the next read-back starts, which is
    // the situation under test.
    late.join();
    EXPECT_EQ(session().switcher.routes, (MatrixRow{5, 5, 5, 5, 5, 5, 5, 5}));

    EXPECT_TRUE(read_with({routes_reply({6, 6, 6, 6, 6, 6, 6, 6})}));
    EXPECT_EQ(session().switcher.routes, (MatrixRow{6, 6, 6, 6, 6, 6, 6, 6}));
}

}  // namespace
}  // namespace kv
