/*
 * Runs the network and serial searches against simulated devices on in-memory links and checks
 * what they list, in which order, and what they leave in the roster. The fixture puts one switcher
 * and one multiviewer on the network with different answer delays. A test sets its options in the
 * shared state, runs the search, then compares the view's entries, the device list and the roster,
 * which have to agree. The last two tests call the roster functions directly with made-up times.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/device_search.h"
#include "health/device_roster.h"
#include "sim/faults.h"
#include "support/memory_links.h"
#include "support/recording_search_view.h"
#include "support/sim_faults.h"

namespace kv {
namespace {

constexpr std::uint32_t kSwitcherAddress = 0x0A000005;  // 10.0.0.5
constexpr std::uint32_t kUnitAddress = 0x0A000007;      // 10.0.0.7

// The switcher answers after 30 ms and the multiviewer after 70 ms, so the order of arrival is
// fixed and the found times can be checked exactly.
class SearchWithExtras : public testing::Test, protected test::MemoryRig {
protected:
    SearchWithExtras() {
        auto switcher = std::make_shared<sim::Device>(sim::MatrixDevice{});
        switcher->set_faults(test::delayed(30));
        network.attach(switcher, kSwitcherAddress);
        auto unit = std::make_shared<sim::Device>(sim::MultiviewerDevice{});
        unit->set_faults(test::delayed(70));
        network.attach(unit, kUnitAddress);
    }
    test::RecordingSearchView view;
};

TEST_F(SearchWithExtras, MultiviewersOnTheLanAreDroppedUnlessTheOperatorAsks) {
    EXPECT_EQ(network_search(state, links, view), 1);
    EXPECT_EQ(view.entries, std::vector<std::string>{"MATRIX_10.0.0.5"});

    state.m_extras.options.lan_multiviewers = true;
    // The second search returns 2, not 3: the switcher found by the first search is not counted or
    // listed again.
    EXPECT_EQ(network_search(state, links, view), 2);
    EXPECT_EQ(view.entries, (std::vector<std::string>{"MATRIX_10.0.0.5", "MULTIVIEW_10.0.0.7"}));
    EXPECT_EQ(state.m_device_list[1].address_text(), "10.0.0.7");
    EXPECT_EQ(state.m_device_list[1].device_type, 0xA1);
    EXPECT_EQ(state.m_device_list[1].device_number, 1);
}

// A multiviewer that answers first is still listed after the switchers, so a
// search opens a switcher's page when there is one.
TEST_F(SearchWithExtras, SwitchersComeFirstWhicheverAnswersFirst) {
    // At 10 ms this unit beats the switcher's 30 ms. The answers arrive as .3, .5, .7, while the
    // list must read .5, .3, .7.
    auto early = std::make_shared<sim::Device>(sim::MultiviewerDevice{});
    early->set_faults(test::delayed(10));
    network.attach(early, 0x0A000003);  // 10.0.0.3
    state.m_extras.options.lan_multiviewers = true;
    EXPECT_EQ(network_search(state, links, view), 3);
    EXPECT_EQ(view.entries, (std::vector<std::string>{"MATRIX_10.0.0.5", "MULTIVIEW_10.0.0.3",
                                                      "MULTIVIEW_10.0.0.7"}));
    EXPECT_EQ(state.m_device_list[0].address_text(), "10.0.0.5");
    EXPECT_EQ(state.m_device_list[0].device_type, 0x82);
    EXPECT_EQ(state.m_device_list[1].address_text(), "10.0.0.3");
    EXPECT_EQ(state.m_device_list[2].address_text(), "10.0.0.7");
    // The roster keeps the order of the device list, so one index names the same device in both.
    ASSERT_EQ(state.m_extras.roster.devices.size(), 3u);
    EXPECT_EQ(state.m_extras.roster.devices[0].entry, "MATRIX_10.0.0.5");
    EXPECT_EQ(state.m_extras.roster.devices[1].record.address_text(), "10.0.0.3");
}

// Datagrams of a few bytes that start and end as a frame does hold no type byte:
// the search reads nothing past them (found by the discovery fuzz target).
TEST_F(SearchWithExtras, ATinyFrameLikeDatagramIsNoReply) {
    for (const Bytes& tiny : {Bytes{0xA5, 0x6C, 0xAE}, Bytes{0xA5, 0x6C, 0x05, 0x00, 0xAE}}) {
        // Due 5 ms from now, these come in ahead of the switcher's answer at 30 ms. The search has
        // to pass over them and keep waiting.
        network.deliver_at(clock.now_us() + 5'000, {Bytes(tiny), Ipv4Endpoint{0x0A000009, 7000}});
    }
    EXPECT_EQ(network_search(state, links, view), 1);
    EXPECT_EQ(view.entries, std::vector<std::string>{"MATRIX_10.0.0.5"});
}

TEST_F(SearchWithExtras, TheRosterHoldsEachListedDeviceWithWhenItAnswered) {
    state.m_extras.options.lan_multiviewers = true;
    // Taken before the search, because waiting for answers moves the test clock. The roster is
    // stamped with the start of the search, not its end.
    const std::int64_t start = clock.now_ms();
    network_search(state, links, view);
    // A reference into the state, so the checks after the second search see the new contents.
    const DeviceRoster& roster = state.m_extras.roster;
    EXPECT_EQ(roster.searched_at_ms, start);
    ASSERT_EQ(roster.devices.size(), 2u);
    EXPECT_EQ(roster.devices[0].entry, "MATRIX_10.0.0.5");
    EXPECT_EQ(roster.devices[0].found_ms - start, 30);
    EXPECT_EQ(roster.devices[1].entry, "MULTIVIEW_10.0.0.7");
    EXPECT_EQ(roster.devices[1].found_ms - start, 70);
    EXPECT_EQ(roster.devices[1].record.device_type, 0xA1);
    EXPECT_FALSE(roster.devices[1].on_serial_line);
    // Being found by a search does not count as an answer to the watch, so this stays empty.
    EXPECT_FALSE(roster.devices[0].last_answer_ms);

    // The next search starts over.
    state.m_extras.options.lan_multiviewers = false;
    network_search(state, links, view);
    ASSERT_EQ(roster.devices.size(), 1u);
    EXPECT_EQ(roster.devices[0].entry, "MATRIX_10.0.0.5");
}

TEST_F(SearchWithExtras, ASerialSearchPutsTheDeviceOnTheLineInTheRoster) {
    auto unit = std::make_shared<sim::Device>(sim::MultiviewerDevice{});
    line.attach(unit);
    links.serial.port().open_port("memory", 115200);
    state.m_eState = kModeSerial;
    ASSERT_EQ(serial_search(state, links, view), 1);
    ASSERT_EQ(state.m_extras.roster.devices.size(), 1u);
    const RosterEntry& found = state.m_extras.roster.devices[0];
    // A device on the line has no address, so its entry is the bare name and its address text is
    // empty.
    EXPECT_EQ(found.entry, "MULTIVIEW");
    EXPECT_TRUE(found.on_serial_line);
    EXPECT_EQ(found.record.device_type, 0xA1);
    EXPECT_EQ(found.record.address_text(), "");
}

TEST(DeviceRoster, TheWatchMarksSilenceOnceAndAnAnswerEndsIt) {
    DeviceRoster roster;
    begin_roster(roster, 100);
    note_found(roster, "AB_10.0.0.5", {}, false, 130);
    note_watch(roster, 0, false, 2000);
    // The second miss must not move the start of the silence, which stays at 2000.
    note_watch(roster, 0, false, 4000);
    EXPECT_EQ(roster.devices[0].silent_since_ms, 2000);
    note_watch(roster, 0, true, 6000);
    EXPECT_FALSE(roster.devices[0].silent_since_ms);
    EXPECT_EQ(roster.devices[0].last_answer_ms, 6000);
    // Index 1 is just past the only entry and -1 stands for no selection. Both are ignored, so the
    // last answer stays at 6000.
    note_watch(roster, 1, true, 8000);
    note_watch(roster, -1, true, 8000);
    EXPECT_EQ(roster.devices.size(), 1u);
    EXPECT_EQ(roster.devices[0].last_answer_ms, 6000);
}

TEST(DeviceRoster, KindsByTypeByte) {
    EXPECT_EQ(device_kind_text(0x81), "matrix switcher");
    EXPECT_EQ(device_kind_text(0x82), "matrix switcher");
    EXPECT_EQ(device_kind_text(0xA1), "multiviewer");
    // A type byte without a known kind is shown in hexadecimal.
    EXPECT_EQ(device_kind_text(0x5A), "type 0x5A");
}

}  // namespace
}  // namespace kv
