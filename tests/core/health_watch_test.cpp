/*
 * Checks the device watch at two levels. DeviceWatch alone is driven with plain millisecond values
 * to test its timing and its judgement of silence. The Watching tests then call watch_tick every
 * 100 ms of a test clock, with simulated devices on memory links. When a look is due, the tick
 * asks the Probe, and the result shows in the returned WatchTick, in the watch and in the roster
 * entry of the selected device.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/device_reread.h"
#include "app/watch_tick.h"
#include "health/device_watch.h"
#include "matrix/route_read_back.h"
#include "matrix_support.h"
#include "multiview/multiview_read_back.h"
#include "protocol/matrix_texts.h"
#include "sim/faults.h"
#include "support/memory_links.h"
#include "support/sim_faults.h"

namespace kv {
namespace {

constexpr std::uint32_t kSwitcherAddress = 0x0A000005;  // 10.0.0.5
constexpr std::uint32_t kUnitAddress = 0x0A000007;      // 10.0.0.7

// ---- The timing and the judgement alone ----------------------------------------

TEST(DeviceWatch, NothingIsDueWhileOffAndTheFirstLookComesOneIntervalAfterTurningOn) {
    DeviceWatch watch;
    EXPECT_FALSE(watch.due(0));
    EXPECT_FALSE(watch.due(1'000'000));
    watch.turn_on(10'000);
    EXPECT_EQ(watch.interval_ms(), 2000);
    EXPECT_FALSE(watch.due(11'999));
    // Turned on at 10000 with an interval of 2000, the watch is due at 12000 exactly, so the limit
    // itself counts as due.
    EXPECT_TRUE(watch.due(12'000));
    watch.turn_off();
    EXPECT_FALSE(watch.due(12'000));
}

TEST(DeviceWatch, TheNextLookIsAWholeIntervalAfterTheLastOneEnded) {
    DeviceWatch watch;
    watch.turn_on(0);
    // A look that waited 900 ms for a silent device ends at 2900.
    watch.note_look(false, 2900);
    // The interval runs from the end of the look: 2900 + 2000 = 4900. Counting from its start
    // would let slow looks crowd together.
    EXPECT_FALSE(watch.due(4899));
    EXPECT_TRUE(watch.due(4900));
    watch.set_interval_ms(5000);
    // A new interval is applied to the last look at once: 2900 + 5000 = 7900.
    EXPECT_EQ(watch.next_due_ms(), 7900);
    // Values outside the range are clamped to the nearest limit, not refused.
    watch.set_interval_ms(10);
    EXPECT_EQ(watch.interval_ms(), DeviceWatch::kMinIntervalMs);
    watch.set_interval_ms(3'600'000);
    EXPECT_EQ(watch.interval_ms(), DeviceWatch::kMaxIntervalMs);
}

// One step of a sequence: what the look heard, the change note_look must return for it, and the
// state that must hold afterwards.
struct Look {
    bool answered;
    WatchChange change;
    Answering after;
};

TEST(DeviceWatch, OneMissIsNotSilenceTwoAreAndTheFirstAnswerAfterIsBack) {
    // The answer in the fourth step wipes out the miss before it, so the fifth step is a first
    // miss again and only the sixth reports silence. The seventh is silent too but returns None,
    // because a change is reported once.
    const std::vector<Look> looks = {
        {true, WatchChange::Answering, Answering::Yes},
        {true, WatchChange::None, Answering::Yes},
        {false, WatchChange::None, Answering::Yes},
        {true, WatchChange::None, Answering::Yes},
        {false, WatchChange::None, Answering::Yes},
        {false, WatchChange::StoppedAnswering, Answering::No},
        {false, WatchChange::None, Answering::No},
        {true, WatchChange::Back, Answering::Yes},
    };
    DeviceWatch watch;
    watch.turn_on(0);
    std::int64_t now = 0;
    for (std::size_t i = 0; i < looks.size(); ++i) {
        now += 2000;
        EXPECT_EQ(watch.note_look(looks[i].answered, now), looks[i].change) << "look " << i;
        EXPECT_EQ(watch.answering(), looks[i].after) << "look " << i;
    }
    EXPECT_EQ(watch.last_answer_ms(), now);
    EXPECT_FALSE(watch.silent_since_ms());
}

TEST(DeviceWatch, SilenceCountsFromItsFirstMissAndANeverHeardDeviceStopsToo) {
    DeviceWatch watch;
    watch.turn_on(0);
    EXPECT_EQ(watch.note_look(false, 2000), WatchChange::None);
    EXPECT_EQ(watch.answering(), Answering::Unknown);
    // A device that never answered goes from Unknown to stopped after two misses, just as one that
    // was heard before.
    EXPECT_EQ(watch.note_look(false, 4000), WatchChange::StoppedAnswering);
    EXPECT_EQ(watch.silent_since_ms(), 2000);
    EXPECT_FALSE(watch.last_answer_ms());
}

TEST(DeviceWatch, AnotherDeviceStartsUnknown) {
    DeviceWatch watch;
    watch.turn_on(0);
    watch.follow("lan 10.0.0.5 0x82 1");
    watch.note_look(true, 2000);
    // Following the same key again keeps what is known. Only a different key, here another
    // address, resets the watch.
    watch.follow("lan 10.0.0.5 0x82 1");
    EXPECT_EQ(watch.answering(), Answering::Yes);
    watch.follow("lan 10.0.0.6 0x82 1");
    EXPECT_EQ(watch.answering(), Answering::Unknown);
    EXPECT_FALSE(watch.last_answer_ms());
    EXPECT_EQ(watch.device_key(), "lan 10.0.0.6 0x82 1");
}

// ---- The ticks, on memory links and the test clock -----------------------------

// The page side as the window has it: looks with reread_selected_device.
class Probe final : public WatchProbe {
public:
    Probe(MainState& state, DeviceSessions& sessions) : state_(state), sessions_(sessions) {}
    // Returns whether the device answered, which the tick passes on as its own answered flag.
    bool look() override {
        ++looks;
        return reread_selected_device(state_, sessions_, view);
    }
    // Counted apart from the looks, so a test can tell the read that follows a reopened port from
    // an ordinary look.
    bool read_page_back() override {
        ++page_reads;
        return reread_selected_device(state_, sessions_, view);
    }
    int looks = 0;
    int page_reads = 0;
    test::RecordingMatrixView view;

private:
    MainState& state_;
    DeviceSessions& sessions_;
};

class Watching : public testing::Test, protected test::MemoryRig {
protected:
    // Ticks as a timer would, every 100 ms of the test clock, for `ms`.
    std::vector<WatchTick> run_for(int ms) {
        // Only ticks that looked are returned. A look can itself move the clock, so the run may
        // end somewhat later than the time asked for.
        std::vector<WatchTick> looked;
        const std::int64_t until = clock.now_ms() + ms;
        while (clock.now_ms() < until) {
            clock.sleep_ms(100);
            // Noted before the tick, since waiting inside the look would otherwise shift the
            // recorded start.
            const std::int64_t at = clock.now_ms();
            const WatchTick tick = watch_tick(state, links, probe);
            if (tick.looked) {
                looked.push_back(tick);
                look_times.push_back(at);
            }
        }
        return looked;
    }
    // Grows over all runs of a test; nothing clears it between calls of run_for.
    std::vector<std::int64_t> look_times;
    std::shared_ptr<sim::Device> switcher_on_network() {
        auto device = std::make_shared<sim::Device>(sim::MatrixDevice{});
        network.attach(device, kSwitcherAddress);
        list_device("10.0.0.5", 0x82, 1);
        // No search runs here, so the roster entry is made by hand. Without it the watch would
        // have no entry to mark, as indexes outside the roster are ignored. The device must be
        // listed first, because its record is copied from the list.
        note_found(state.m_extras.roster, "MATRIX_10.0.0.5", state.m_device_list[0], false,
                   clock.now_ms());
        return device;
    }
    void watch_on() { state.m_extras.watch.turn_on(clock.now_ms()); }

    // Holds references to the rig's state and sessions. They belong to a base class, so they exist
    // before this member is built and outlive it.
    Probe probe{state, sessions};
};

TEST_F(Watching, OffItSendsNothingHoweverLongItRuns) {
    switcher_on_network();
    EXPECT_TRUE(run_for(60'000).empty());
    EXPECT_TRUE(network.sent.empty());
    EXPECT_EQ(probe.looks, 0);
}

TEST_F(Watching, OnItReadsTheRoutesBackOnceAnIntervalAndNotesTheAnswers) {
    auto device = switcher_on_network();
    watch_on();
    const std::int64_t start = clock.now_ms();
    // With p for the read-back's pause, looks start 2000, 4000 + p, 6000 + 2p, 8000 + 3p and 10000
    // + 4p ms after the start. The loop tests the time before its 100 ms sleep, so the fifth look
    // is still reached while 4p is under 100.
    const auto ticks = run_for(10'000);
    ASSERT_EQ(ticks.size(), 5u);
    EXPECT_EQ(look_times[0] - start, 2000);
    // Each look begins an interval after the one before ended; a look that gets
    // its answer at once lasts the read-back's pause after the request.
    for (std::size_t i = 1; i < look_times.size(); ++i) {
        EXPECT_EQ(look_times[i] - look_times[i - 1], 2000 + route_read_back::kSendPauseMs) << i;
    }
    EXPECT_EQ(ticks[0].change, WatchChange::Answering);
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        EXPECT_TRUE(ticks[i].answered);
        EXPECT_EQ(ticks[i].change, WatchChange::None);
    }
    // Five looks, five datagrams: a look that is answered sends its request once and nothing else
    // goes out.
    ASSERT_EQ(network.sent.size(), 5u);
    for (const auto& s : network.sent)
        EXPECT_EQ(s.bytes, route_read_back_frame(kModeNetwork));
    EXPECT_EQ(state.m_extras.roster.devices[0].last_answer_ms,
              state.m_extras.watch.last_answer_ms());
    EXPECT_FALSE(state.m_extras.roster.devices[0].silent_since_ms);
    EXPECT_EQ(state.m_extras.watch.device_key(), "lan 10.0.0.5 0x82 1");
}

TEST_F(Watching, ASwitcherThatStopsIsNoticedAndSoIsItsReturn) {
    auto device = switcher_on_network();
    watch_on();
    // Long enough for two answered looks, so the watch already stands at Yes when the device falls
    // silent.
    run_for(4500);
    device->set_faults(test::silent());
    const std::int64_t stopped_at = clock.now_ms();
    auto ticks = run_for(8000);
    ASSERT_GE(ticks.size(), 2u);
    EXPECT_EQ(ticks[0].change, WatchChange::None) << "one miss is not silence";
    EXPECT_EQ(ticks[1].change, WatchChange::StoppedAnswering);
    EXPECT_EQ(state.m_extras.watch.answering(), Answering::No);
    const auto silent_since = state.m_extras.roster.devices[0].silent_since_ms;
    ASSERT_TRUE(silent_since);
    EXPECT_GE(*silent_since, stopped_at);
    // The silence dates from the first miss, which comes at the next look, and so less than two
    // intervals after the device stopped.
    EXPECT_LT(*silent_since, stopped_at + 2 * state.m_extras.watch.interval_ms());

    device->set_faults({});
    ticks = run_for(3500);
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks[0].change, WatchChange::Back);
    EXPECT_FALSE(state.m_extras.roster.devices[0].silent_since_ms);
}

TEST_F(Watching, NoDeviceSelectedMeansNoLook) {
    switcher_on_network();
    // The watch is on and the switcher would answer; only the missing selection keeps the looks
    // from happening.
    state.m_device_index = -1;
    watch_on();
    EXPECT_TRUE(run_for(10'000).empty());
    EXPECT_TRUE(network.sent.empty());
}

TEST_F(Watching, APulledAdapterIsOpenedAgainWhenItComesBackAndThePageReadsBack) {
    auto device = std::make_shared<sim::Device>(sim::MatrixDevice{});
    line.attach(device);
    list_serial_device(0x82);
    watch_on();
    ASSERT_EQ(run_for(2500).size(), 1u);

    line.unplugged = true;
    auto ticks = run_for(6500);
    // The three looks are the first miss, the second miss that reports the stop, and one that
    // tries in vain to reopen the port.
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_FALSE(links.serial.port().is_open());
    // This is what sets a pulled adapter apart from a port the operator closed, which the watch
    // must leave alone.
    EXPECT_TRUE(links.serial.port().was_lost());
    EXPECT_EQ(ticks[1].change, WatchChange::StoppedAnswering);
    EXPECT_FALSE(ticks[2].reopened) << "still gone: it cannot open";
    EXPECT_EQ(probe.page_reads, 0);

    line.unplugged = false;
    ticks = run_for(2500);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_TRUE(ticks[0].reopened);
    EXPECT_TRUE(ticks[0].answered);
    // One tick reopens the port, gets an answer and reports the return; no further look is needed.
    EXPECT_EQ(ticks[0].change, WatchChange::Back);
    EXPECT_TRUE(links.serial.port().is_open());
    EXPECT_EQ(probe.page_reads, 1);
}

TEST_F(Watching, APortTheOperatorClosedIsLeftClosed) {
    auto device = std::make_shared<sim::Device>(sim::MatrixDevice{});
    line.attach(device);
    list_serial_device(0x82);
    links.serial.port().close_port(500);
    watch_on();
    const auto ticks = run_for(6500);
    // The looks still take place on schedule, but each counts as unanswered and writes nothing to
    // the line.
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_FALSE(links.serial.port().is_open());
    EXPECT_TRUE(line.written.empty());
    for (const auto& tick : ticks)
        EXPECT_FALSE(tick.reopened || tick.answered);
}

TEST_F(Watching, AMultiviewerIsReadBackWithGetAllDataAndTheLayoutLockStaysShut) {
    auto unit = std::make_shared<sim::Device>(sim::MultiviewerDevice{});
    network.attach(unit, kUnitAddress);
    list_device("10.0.0.7", 0xA1, 1);
    // Cleared here to show that a look, though it fills in the session's multiviewer data, does
    // not set it.
    state.multiview_page.m_read_back_done = 0;
    watch_on();
    ASSERT_EQ(run_for(2500).size(), 1u);
    ASSERT_EQ(network.sent.size(), 1u);
    EXPECT_EQ(network.sent[0].bytes[16], 0x32);
    EXPECT_EQ(session().multiviewer.window_count, 16);
    EXPECT_EQ(state.multiview_page.m_read_back_done, 0);
}

TEST_F(Watching, ASilentMultiviewerOnTheLineHoldsALookForItsShortBoundOnly) {
    auto unit = std::make_shared<sim::Device>(sim::MultiviewerDevice{});
    unit->set_faults(test::silent());
    line.attach(unit);
    list_serial_device(0xA1);
    watch_on();
    // Brings the clock to the moment the first look is due, so the single tick below holds one
    // look and its length can be measured.
    clock.sleep_ms(2000);
    const std::int64_t start = clock.now_ms();
    const WatchTick tick = watch_tick(state, links, probe);
    EXPECT_TRUE(tick.looked);
    EXPECT_FALSE(tick.answered);
    EXPECT_GE(clock.now_ms() - start, watch_look::kMultiviewSerialBoundMs);
    // The look gives up earlier than the page's own read-back would, so a silent unit does not
    // hold the window for that longer wait.
    EXPECT_LT(clock.now_ms() - start, multiview_read_back::kSerialBoundMs);
}

}  // namespace
}  // namespace kv
