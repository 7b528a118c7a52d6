#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/device_search.h"
#include "matrix/route_read_back.h"
#include "multiview/multiview_read_back.h"
#include "session/device_discovery.h"
#include "session/udp_port.h"
#include "sim/faults.h"
#include "support/memory_links.h"
#include "support/recording_search_view.h"
#include "support/sim_faults.h"

// A port that never goes quiet (a flood, another panel, a chatty device) must
// not hold any wait past its bound. Each test keeps a datagram or a byte always
// waiting: reading one costs more time than the source takes to send the next.
namespace kv {
namespace {

constexpr std::uint32_t kSwitcherAddress = 0x0A000005;  // 10.0.0.5
constexpr std::uint32_t kUnitAddress = 0x0A000007;      // 10.0.0.7
constexpr std::uint32_t kStranger = 0x0A000063;         // 10.0.0.99

class WaitBounds : public testing::Test, protected test::MemoryRig {
protected:
    // Junk arrives every 100 us and each read costs 200 us: the socket is never
    // empty once the flood starts.
    void flood_from(std::uint32_t address) {
        network.flood({address, 7000}, Bytes(40, 0x55), 100);
        network.receive_cost_us = 200;
    }
    std::int64_t start = clock.now_ms();
};

TEST_F(WaitBounds, TheSearchEndsOnTimeAndStillListsTheSwitcherThatAnswered) {
    auto switcher = std::make_shared<sim::Device>(sim::MatrixDevice{});
    switcher->set_faults(test::delayed(5));
    network.attach(switcher, kSwitcherAddress);
    flood_from(kStranger);
    test::RecordingSearchView view;

    EXPECT_EQ(network_search(state, links, view), 1);

    EXPECT_GE(elapsed_ms(start), kSearchWindowMs);
    EXPECT_LE(elapsed_ms(start), kSearchWindowMs + DatagramWait::kLateMs + 1);
    EXPECT_EQ(view.entries, std::vector<std::string>{"MATRIX_10.0.0.5"});
    EXPECT_TRUE(network.has_arrived()) << "the flood was still queued when the search ended";
}

TEST_F(WaitBounds, LateReadsAreCappedByCountToo) {
    // Reads cost nothing now: the cap on late reads ends the wait, not the clock.
    network.flood({kStranger, 7000}, Bytes(40, 0x55), 1);
    ASSERT_TRUE(links.udp.open_broadcast());
    clock.advance_us(10'000);  // a backlog of about 10 000 datagrams
    DatagramWait wait(links.udp, clock.now_ms() - 1);
    int reads = 0;
    while (wait.next())
        ++reads;
    EXPECT_EQ(reads, DatagramWait::kLateReads);
    links.udp.close();
}

TEST_F(WaitBounds, TheRouteReadBackEndsOnTimeUnderTrafficFromTheSwitcher) {
    auto switcher = std::make_shared<sim::Device>(sim::MatrixDevice{});
    switcher->set_faults(test::silent());
    network.attach(switcher, kSwitcherAddress);
    list_device("10.0.0.5", 0x82, 1);
    flood_from(kSwitcherAddress);

    EXPECT_EQ(read_routes(session()), AskOutcome::TimedOut);

    const int bound = route_read_back_bound_ms(kModeNetwork);
    EXPECT_GE(elapsed_ms(start), bound);
    EXPECT_LE(elapsed_ms(start), bound + DatagramWait::kLateMs + 1);
}

TEST_F(WaitBounds, TheMultiviewerReadBackEndsOnTimeUnderTrafficFromTheUnit) {
    auto unit = std::make_shared<sim::Device>(sim::MultiviewerDevice{});
    unit->set_faults(test::silent());
    network.attach(unit, kUnitAddress);
    list_device("10.0.0.7", 0xA1, 1);
    flood_from(kUnitAddress);

    EXPECT_EQ(read_back_multiview(session()), AskOutcome::TimedOut);

    EXPECT_GE(elapsed_ms(start), multiview_read_back::kNetworkBoundMs);
    EXPECT_LE(elapsed_ms(start), multiview_read_back::kNetworkBoundMs + DatagramWait::kLateMs + 1);
}

TEST_F(WaitBounds, TheMultiviewerSerialReadBackEndsOnTimeOnANoisyLine) {
    auto unit = std::make_shared<sim::Device>(sim::MultiviewerDevice{});
    unit->set_faults(test::silent());
    line.attach(unit);
    list_serial_device(0xA1);
    line.noise(0x00, 87);  // a byte at 115200 baud, for ever

    EXPECT_EQ(read_back_multiview(session()), AskOutcome::TimedOut);

    EXPECT_GE(elapsed_ms(start), multiview_read_back::kSerialBoundMs);
    EXPECT_LE(elapsed_ms(start),
              multiview_read_back::kSerialBoundMs + multiview_read_back::kSerialPollGapMs);
}

// A silent switcher holds the window no longer than the progress bar says.
TEST_F(WaitBounds, TheSerialRouteReadBackOfASilentSwitcherKeepsItsBound) {
    auto switcher = std::make_shared<sim::Device>(sim::MatrixDevice{});
    switcher->set_faults(test::silent());
    line.attach(switcher);
    list_serial_device(0x82);

    EXPECT_EQ(read_routes(session()), AskOutcome::TimedOut);

    const int bound = route_read_back_bound_ms(kModeSerial);
    EXPECT_GE(elapsed_ms(start), bound);
    EXPECT_LE(elapsed_ms(start), bound + route_read_back::kSerialPollGapMs);
}

}  // namespace
}  // namespace kv
