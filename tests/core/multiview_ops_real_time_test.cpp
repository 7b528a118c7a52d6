/*
 * Drives the whole read-back through operating system transports while time passes as it does in
 * use. Each test first reads a unit that answers and then silences the same unit, so the second
 * call has to wait out its full bound. The lower limit shows that the wait was not cut short, and
 * the extra 150 ms leave room for scheduling delays.
 */
#include <gtest/gtest.h>

#include "multiview/multiview_read_back.h"
#include "multiview_support.h"
#include "support/loopback_rig.h"
#include "support/sim_faults.h"

// The read-back's bounds on the real transports and the real clock, once each:
// a loopback socket and a pseudo-terminal with the simulator as the unit.
namespace kv {
namespace {

class RealTimeReadBack : public testing::Test, protected test::LoopbackRig {};

TEST_F(RealTimeReadBack, OverTheNetworkTheReplyIsTakenAndASilentUnitWaitedFor200Ms) {
    auto unit = device_on_loopback(test::sample_multiviewer());
    list_on_loopback(0xA1, 1, /*selected=*/true);
    EXPECT_TRUE(test::page_read_back(state, session()));
    EXPECT_EQ(session().multiviewer.window_count, 9);

    // The first call already filled the record, so this failure is judged by the return value and
    // the time taken.
    unit->set_faults(test::silent());
    const auto start = clock.now_ms();
    EXPECT_FALSE(test::page_read_back(state, session()));
    const auto took = clock.now_ms() - start;
    EXPECT_GE(took, multiview_read_back::kNetworkBoundMs);
    EXPECT_LT(took, multiview_read_back::kNetworkBoundMs + 150);
}

TEST_F(RealTimeReadBack, OverThePtyTheReplyIsTakenAndASilentUnitWaitedFor5S) {
    auto unit = device_on_line(test::sample_multiviewer());
    // Selects the device by hand: the list comes from the serial side, holds one entry, and index
    // 0 points at it.
    state.m_device_list_source = DeviceListSource::Serial;
    state.m_found_count = 1;
    state.m_device_index = 0;
    EXPECT_TRUE(test::page_read_back(state, session()));
    EXPECT_EQ(session().multiviewer.windows[15].umd_text, u"演播室");

    unit->set_faults(test::silent());
    const auto start = clock.now_ms();
    EXPECT_FALSE(test::page_read_back(state, session()));
    const auto took = clock.now_ms() - start;
    EXPECT_GE(took, multiview_read_back::kSerialBoundMs);
    EXPECT_LT(took, multiview_read_back::kSerialBoundMs + 150);
}

}  // namespace
}  // namespace kv
