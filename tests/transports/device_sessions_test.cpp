#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "matrix/route_read_back.h"
#include "matrix/switcher_commands.h"
#include "multiview/multiview_read_back.h"
#include "protocol/matrix_texts.h"
#include "protocol/multiview_codec.h"
#include "protocol/route_reply.h"
#include "sim/matrix_device.h"
#include "sim/multiviewer_device.h"
#include "support/loopback_rig.h"
#include "support/memory_links.h"
#include "support/pty_pair.h"

// Several devices driven at once from one process: each has its own session,
// the ones on the network share the one UDP port, and a device on the serial
// line runs beside them.
namespace kv {
namespace {

constexpr std::uint32_t kSilentAddress = 0x0A000007;    // 10.0.0.7: nothing answers
constexpr std::uint32_t kSwitcherAddress = 0x0A000008;  // 10.0.0.8

DeviceTarget switcher_at(const char* address, std::uint8_t number) {
    DeviceRecord record;
    record.set_address_text(address);
    record.device_type = 0x82;
    record.device_number = number;
    return {record, LinkKind::Network};
}

// Steps every exchange until all have ended, asleep between steps for as long
// as the soonest of them allows; `after_step` looks on after every round.
template <typename Sleep, typename Look>
void drive(const std::vector<Exchange*>& exchanges, Sleep sleep, Look after_step) {
    for (int round = 0; round < 100000; ++round) {
        int soonest = 50;
        bool all_done = true;
        for (Exchange* exchange : exchanges) {
            if (!exchange->step()) {
                all_done = false;
                soonest = std::min(soonest, exchange->next_step_in_ms());
            }
        }
        after_step();
        if (all_done) {
            return;
        }
        sleep(std::max(soonest, 1));
    }
    FAIL() << "the exchanges never ended";
}

std::vector<Bytes> sent_to(const test::MemoryNetwork& network, std::uint32_t address) {
    std::vector<Bytes> sent;
    for (const auto& s : network.sent) {
        if (s.to.address == address) {
            sent.push_back(s.bytes);
        }
    }
    return sent;
}

Bytes text_bytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

TEST(DeviceSessions, OnTheSharedPortASilentDeviceDelaysNeitherAnotherDevicesCommandsNorItsAnswer) {
    test::MemoryRig rig;
    sim::MatrixDevice answering;
    answering.number = 2;
    answering.routes = {8, 7, 6, 5, 4, 3, 2, 1};
    rig.network.attach(std::make_shared<sim::Device>(answering), kSwitcherAddress);

    DeviceSession& silent = rig.sessions.of(switcher_at("10.0.0.7", 1));
    DeviceSession& switcher = rig.sessions.of(switcher_at("10.0.0.8", 2));
    ASSERT_NE(&silent, &switcher);
    const std::int64_t t0 = rig.clock.now_ms();

    auto silent_read = start_route_read_back(silent);
    ASSERT_TRUE(silent_read);
    const Bytes request = route_read_back_frame(kModeNetwork);
    EXPECT_EQ(sent_to(rig.network, kSilentAddress), std::vector<Bytes>{request});

    // While the silent device's request waits, the other device's commands go
    // out at once; the waiting device itself takes none.
    EXPECT_TRUE(route_outputs(switcher, 3, MatrixRow{3, 3, 0, 0, 0, 0, 0, 0}).has_value());
    EXPECT_FALSE(silent.send(text_bytes("All#.")));
    EXPECT_EQ(sent_to(rig.network, kSwitcherAddress), std::vector<Bytes>{text_bytes("3V1,2.")});
    EXPECT_EQ(sent_to(rig.network, kSilentAddress), std::vector<Bytes>{request});
    EXPECT_EQ(rig.clock.now_ms() - t0, kMatrixTextPauseMs);

    // The shared port serves one request at a time: the second waits its turn,
    // and its device takes no command while it does.
    auto switcher_read = start_route_read_back(switcher);
    ASSERT_TRUE(switcher_read);
    EXPECT_EQ(sent_to(rig.network, kSwitcherAddress).size(), 1u);
    EXPECT_FALSE(switcher.send(text_bytes("All#.")));

    std::int64_t silent_ended_ms = -1;
    std::size_t switcher_sends_before_its_turn = 0;
    drive(
        {silent_read.get(), switcher_read.get()}, [&](int ms) { rig.clock.sleep_ms(ms); },
        [&] {
            if (!silent_read->done()) {
                switcher_sends_before_its_turn = sent_to(rig.network, kSwitcherAddress).size();
            } else if (silent_ended_ms < 0) {
                silent_ended_ms = rig.clock.now_ms();
            }
        });

    EXPECT_EQ(silent_read->outcome(), AskOutcome::TimedOut);
    EXPECT_EQ(switcher_read->outcome(), AskOutcome::Taken);
    EXPECT_GE(silent_ended_ms - t0, route_read_back_bound_ms(LinkKind::Network));
    // Its request left only once the silent one had given up, and its own bound
    // held from there: the answer came in well within it.
    EXPECT_EQ(switcher_sends_before_its_turn, 1u);
    EXPECT_EQ(sent_to(rig.network, kSwitcherAddress),
              (std::vector<Bytes>{text_bytes("3V1,2."), request}));
    EXPECT_LT(rig.clock.now_ms() - silent_ended_ms, route_read_back_bound_ms(LinkKind::Network));

    // Each session holds its own device's routes and nothing of the other's.
    EXPECT_EQ(switcher.switcher.routes, (MatrixRow{3, 3, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(silent.switcher.routes, MatrixRow{});
    EXPECT_FALSE(silent.asking());
    EXPECT_FALSE(switcher.asking());
}

TEST(DeviceSessions, RepliesGoToTheSessionOfTheirSender) {
    test::MemoryRig rig;
    sim::MatrixDevice first;
    first.routes = {1, 1, 1, 1, 2, 2, 2, 2};
    sim::MatrixDevice second;
    second.number = 2;
    second.routes = {7, 7, 7, 7, 8, 8, 8, 8};
    auto slow = std::make_shared<sim::Device>(first);
    sim::Faults late;
    late.delay_ms = 50;
    slow->set_faults(late);
    rig.network.attach(slow, kSilentAddress);
    rig.network.attach(std::make_shared<sim::Device>(second), kSwitcherAddress);
    DeviceSession& a = rig.sessions.of(switcher_at("10.0.0.7", 1));
    DeviceSession& b = rig.sessions.of(switcher_at("10.0.0.8", 2));

    // The second device's reply to a request of its own comes in while the
    // first one's request waits, before the first one answers: it is not the
    // first one's answer.
    rig.network.deliver_at(
        rig.clock.now_us() + 5000,
        Datagram{sim::build_route_reply(second, sim::Link::network), {kSwitcherAddress, 7000}});
    auto read_a = start_route_read_back(a);
    auto read_b = start_route_read_back(b);
    drive(
        {read_a.get(), read_b.get()}, [&](int ms) { rig.clock.sleep_ms(ms); }, [] {});

    EXPECT_EQ(read_a->outcome(), AskOutcome::Taken);
    EXPECT_EQ(read_b->outcome(), AskOutcome::Taken);
    EXPECT_EQ(a.switcher.routes, (MatrixRow{1, 1, 1, 1, 2, 2, 2, 2}));
    EXPECT_EQ(b.switcher.routes, (MatrixRow{7, 7, 7, 7, 8, 8, 8, 8}));
}

TEST(DeviceSessions, AnAskEndedBeforeItsTurnNeverLeavesAndTheNextOneGoesOn) {
    test::MemoryRig rig;
    rig.network.attach(std::make_shared<sim::Device>(sim::MatrixDevice{}), kSwitcherAddress);
    sim::MatrixDevice third;
    third.number = 3;
    rig.network.attach(std::make_shared<sim::Device>(third), 0x0A000009);
    DeviceSession& silent = rig.sessions.of(switcher_at("10.0.0.7", 1));
    DeviceSession& given_up = rig.sessions.of(switcher_at("10.0.0.8", 2));
    DeviceSession& last = rig.sessions.of(switcher_at("10.0.0.9", 3));

    auto first = start_route_read_back(silent);
    auto second = start_route_read_back(given_up);
    auto third_read = start_route_read_back(last);
    second->end();
    EXPECT_EQ(second->outcome(), AskOutcome::Ended);
    EXPECT_FALSE(given_up.asking());
    drive(
        {first.get(), third_read.get()}, [&](int ms) { rig.clock.sleep_ms(ms); }, [] {});

    EXPECT_EQ(first->outcome(), AskOutcome::TimedOut);
    EXPECT_EQ(third_read->outcome(), AskOutcome::Taken);
    EXPECT_TRUE(sent_to(rig.network, kSwitcherAddress).empty());
    EXPECT_EQ(sent_to(rig.network, 0x0A000009).size(), 1u);
}

// The real transports: a switcher answering on loopback while the multiviewer
// on a pseudo-terminal says nothing.
TEST(DeviceSessions, ASessionOnTheLanAndOneOnASilentSerialLineRunAtOnce) {
    test::LoopbackRig rig;
    sim::MatrixDevice answering;
    answering.routes = {4, 4, 4, 4, 1, 1, 1, 1};
    rig.device_on_loopback(answering);
    test::PtyPair line;
    ASSERT_TRUE(line.valid());
    ASSERT_TRUE(rig.links.serial.port().open_port(line.slave_path(), 115200));

    DeviceSession& unit = rig.sessions.of({DeviceRecord{}, LinkKind::Serial});
    DeviceSession& switcher = rig.sessions.of(switcher_at("127.0.0.1", 1));
    constexpr int kSerialBoundMs = 1500;
    auto unit_read = start_multiview_read_back(unit, kSerialBoundMs);
    auto switcher_read = start_route_read_back(switcher);
    ASSERT_TRUE(unit_read && switcher_read);

    bool unit_waited_past_the_answer = false;
    drive(
        {unit_read.get(), switcher_read.get()}, [&](int ms) { rig.clock.sleep_ms(ms); },
        [&] {
            if (switcher_read->done() && !unit_read->done()) {
                unit_waited_past_the_answer = true;
            }
        });

    // The serial line's silence held nothing up on the network.
    EXPECT_TRUE(unit_waited_past_the_answer);
    EXPECT_EQ(switcher_read->outcome(), AskOutcome::Taken);
    EXPECT_EQ(unit_read->outcome(), AskOutcome::TimedOut);
    EXPECT_EQ(switcher.switcher.routes, (MatrixRow{4, 4, 4, 4, 1, 1, 1, 1}));
    EXPECT_EQ(unit.multiviewer, MultiviewUnit{});

    // No byte crossed over: the line carried the get-all-data request only, the
    // switcher received the route read-back only.
    const Bytes all_data = build_get_all_data_request(unit.header());
    EXPECT_EQ(line.read_master(all_data.size() + 1, std::chrono::milliseconds(200)), all_data);
    ASSERT_TRUE(rig.log_reaches(1));
    ASSERT_EQ(rig.simulator.log()->size(), 1u);
    EXPECT_EQ(rig.simulator.log()->entries()[0].bytes, route_read_back_frame(kModeNetwork));
}

TEST(DeviceSessions, AReplyThatComesAfterTheWaitEndedIsDropped) {
    test::LoopbackRig rig;
    test::PtyPair line;
    ASSERT_TRUE(line.valid());
    ASSERT_TRUE(rig.links.serial.port().open_port(line.slave_path(), 115200));
    DeviceSession& unit = rig.sessions.of({DeviceRecord{}, LinkKind::Serial});

    auto ended = start_multiview_read_back(unit);
    ASSERT_TRUE(ended);
    ended->step();
    ended->end();
    EXPECT_EQ(ended->outcome(), AskOutcome::Ended);
    EXPECT_FALSE(unit.asking());
    // The unit answers late, after the wait was given up.
    sim::MultiviewerDevice late;
    late.window_count = 4;
    const Bytes reply = sim::build_all_data_reply(late, sim::Link::serial);
    ASSERT_TRUE(line.write_master(reply));
    ASSERT_TRUE(line.wait_line_input(reply.size()));

    // The next request starts from a drained line: the late answer is not its reply.
    const auto next = read_back_multiview(unit, 300);
    EXPECT_EQ(next, AskOutcome::TimedOut);
    EXPECT_EQ(unit.multiviewer, MultiviewUnit{});
}

}  // namespace
}  // namespace kv
