/*
 * Checks the operations that pick a box colour for multiview windows, from the stored channel
 * through the frame sent to the panel's record, the simulated unit and the preview. One
 * parameterised fixture runs the same cases over a table of four colour lists, so each expectation
 * is written once and reached through member pointers. Tests first set the stored channel, because
 * a choice takes its target window from there and receives just the colour as an argument. Later
 * tests cover the channel lists: their entries, how a stale channel is settled, how a choice is
 * stored and which colour is shown for it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "multiview/color_ops.h"
#include "multiview_support.h"
#include "protocol/multiview_record.h"
#include "sim/multiviewer_device.h"
#include "support/hex.h"
#include "support/memory_links.h"

namespace kv {
namespace {

using test::to_hex;

using test::kUnitAddress;

using ChooseOp = bool (*)(DeviceSession&, MultiviewPageState&, PreviewScreen&, int);
using SendOp = bool (*)(DeviceSession&, int);

// One colour list: its operations, where its codes sit in the panel's state and
// in the unit, and what its choice redraws.
struct ListRow {
    const char* name;
    ColourList list;
    ChooseOp choose;
    SendOp send;
    // Member pointers let one test body reach a different field for each row. Both UMD rows share
    // one channel field and both resolution rows share the other.
    std::uint8_t WindowState::*colours;
    std::uint8_t MultiviewUnit::*channel;
    sim::WindowBytes sim::MultiviewerDevice::*unit_colours;
    // Text lists expect 0 and back lists 1, because the preview holds fill colours but no text
    // colours.
    int repaints;  // preview repaints a choice asks for
    // Over the network to A1/01, channel 5 and channel 0, colour 9 (VioletRed).
    const char* frame_window_5;
    // Byte 17 is the channel and byte 18 the colour. The two bytes before the closing AE are the
    // sum of the 19 bytes before them, low byte first: the first umd_text frame sums to 531, or
    // 0x0213, sent as 13 02. With channel 0 in place of 5 the sum drops by 5 to 0x020E.
    const char* frame_all;
};

// Rows that share a channel field still differ in byte 16, from 3B to 3E, so a frame sent for the
// wrong list fails the comparison even when channel and colour match.
const ListRow kListRows[] = {
    {"umd_text", ColourList::UmdText, &choose_umd_text_color, &send_umd_text_color,
     &WindowState::umd_text_color, &MultiviewUnit::umd_color_channel,
     &sim::MultiviewerDevice::umd_text_color, 0,
     "A5 6C 16 00 A1 01 01 00 00 00 00 00 00 00 00 00 3B 05 09 13 02 AE",
     "A5 6C 16 00 A1 01 01 00 00 00 00 00 00 00 00 00 3B 00 09 0E 02 AE"},
    {"umd_back", ColourList::UmdBack, &choose_umd_back_color, &send_umd_back_color,
     &WindowState::umd_back_color, &MultiviewUnit::umd_color_channel,
     &sim::MultiviewerDevice::umd_back_color, 1,
     "A5 6C 16 00 A1 01 01 00 00 00 00 00 00 00 00 00 3C 05 09 14 02 AE",
     "A5 6C 16 00 A1 01 01 00 00 00 00 00 00 00 00 00 3C 00 09 0F 02 AE"},
    {"resolution_text", ColourList::ResolutionText, &choose_resolution_text_color,
     &send_resolution_text_color, &WindowState::resolution_text_color,
     &MultiviewUnit::resolution_color_window, &sim::MultiviewerDevice::resolution_text_color, 0,
     "A5 6C 16 00 A1 01 01 00 00 00 00 00 00 00 00 00 3D 05 09 15 02 AE",
     "A5 6C 16 00 A1 01 01 00 00 00 00 00 00 00 00 00 3D 00 09 10 02 AE"},
    {"resolution_back", ColourList::ResolutionBack, &choose_resolution_back_color,
     &send_resolution_back_color, &WindowState::resolution_back_color,
     &MultiviewUnit::resolution_color_window, &sim::MultiviewerDevice::resolution_back_color, 1,
     "A5 6C 16 00 A1 01 01 00 00 00 00 00 00 00 00 00 3E 05 09 16 02 AE",
     "A5 6C 16 00 A1 01 01 00 00 00 00 00 00 00 00 00 3E 00 09 11 02 AE"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of ListRow.
// Without it a failure would print the row as raw bytes.
void PrintTo(const ListRow& row, std::ostream* os) {
    *os << row.name;
}

// What the preview must hold for colour code 9, the code chosen in the success cases of the
// fixture.
const Rgb kVioletRed{219, 112, 147};

// A unit whose four colour arrays all hold White.
sim::MultiviewerDevice all_white() {
    sim::MultiviewerDevice d;
    d.umd_text_color = d.umd_back_color = d.resolution_text_color = d.resolution_back_color =
        sim::MultiviewerDevice::filled(7);
    return d;
}

// The colour page's operations against a networked unit in its 16-window
// layout; every window's codes start at 7 (White), in the panel's state and the
// unit.
class ColourOps : public testing::TestWithParam<ListRow>, protected test::MemoryRig {
protected:
    // GoogleTest builds a new fixture for each case, so no channel, colour or sent frame carries
    // over. The device is listed before known() is used, because known() goes through the session
    // of the selected device.
    ColourOps() {
        unit = std::make_shared<sim::Device>(all_white());
        network.attach(unit, kUnitAddress);
        list_device("10.0.0.7", 0xA1, 0x01);
        known().window_count = 16;
        known().layout = 6;
        for (WindowState& window : known().windows) {
            window.umd_text_color = window.umd_back_color = window.resolution_text_color =
                window.resolution_back_color = 7;
        }
        // The preview starts at a colour that is neither White nor VioletRed, so a box that was
        // never refilled can be told from one that was recomputed from its window's code.
        screen_state().m_preview_umd_rgb.fill({1, 2, 3});
        screen_state().m_preview_resolution_rgb.fill({1, 2, 3});
    }

    const ListRow& row() const { return GetParam(); }
    // Looked up anew on each call, so after the selection changes this refers to the new session's
    // record. Take a copy, not a reference, to compare across such a change.
    MultiviewUnit& known() { return session().multiviewer; }
    MultiviewPageState& screen_state() { return state.multiview_page; }
    // Member access binds tighter than .*, so this reads known().*(row().channel). The result is a
    // reference, which lets tests assign the channel through it.
    std::uint8_t& channel() { return known().*row().channel; }
    // Takes a window number from 1, as channels do, and converts it to an array index: window 5 is
    // entry 4.
    std::uint8_t colour_of(int window) {
        return known().windows[static_cast<std::size_t>(window - 1)].*row().colours;
    }
    // Returns a copy of what the simulated unit holds now, so call it after the operation under
    // test.
    sim::WindowBytes unit_colours() const { return (*unit->multiviewer()).*row().unit_colours; }
    // The preview's fill colours of the list's boxes; none for the text colours.
    const std::array<Rgb, 16>* preview_rgb() const {
        // The null result for text lists makes the callers skip their preview checks.
        if (row().list == ColourList::UmdBack)
            return &state.multiview_page.m_preview_umd_rgb;
        if (row().list == ColourList::ResolutionBack)
            return &state.multiview_page.m_preview_resolution_rgb;
        return nullptr;
    }
    // Covers network traffic only; serial bytes collect in line.written. Hex strings make a
    // mismatch readable beside the table's frames.
    std::vector<std::string> sent() const {
        std::vector<std::string> all;
        for (const auto& s : network.sent)
            all.push_back(to_hex(s.bytes));
        return all;
    }

    // Shared with the network, so the test can inspect the same unit that received the frames.
    std::shared_ptr<sim::Device> unit;
    test::CountingScreen screen;
};

TEST_P(ColourOps, ChannelZeroSendsChannelByteZeroAndColoursEveryWindow) {
    channel() = 0;
    EXPECT_TRUE(row().choose(session(), screen_state(), screen, 9));

    // Comparing with a one-element list also proves that a single frame covers all the windows,
    // not one frame per window.
    EXPECT_EQ(sent(), std::vector<std::string>{row().frame_all});
    for (int k = 1; k <= 16; ++k)
        EXPECT_EQ(colour_of(k), 9) << "window " << k;
    // The record and the unit are checked separately: the panel updates its own copy, while the
    // unit changes only by acting on the frame it received.
    EXPECT_EQ(unit_colours(), sim::MultiviewerDevice::filled(9));
    EXPECT_EQ(screen.repaints, row().repaints);
    if (const auto* rgb = preview_rgb()) {
        for (const Rgb& box : *rgb)
            EXPECT_EQ(box, kVioletRed);
    }
}

TEST_P(ColourOps, ChannelKSendsKAndColoursWindowKAlone) {
    channel() = 5;
    // A full copy, so the later comparison catches a stray write to any compared field of the
    // record, not just to the colour arrays.
    const MultiviewUnit before = known();
    EXPECT_TRUE(row().choose(session(), screen_state(), screen, 9));

    EXPECT_EQ(sent(), std::vector<std::string>{row().frame_window_5});
    MultiviewUnit expected = before;
    // Channel 5 maps to entry 4, since channel 0 is taken by the choice of all windows.
    expected.windows[4].*row().colours = 9;
    EXPECT_EQ(known(), expected) << "window 5's entry and nothing else";
    sim::WindowBytes unit_expected = sim::MultiviewerDevice::filled(7);
    unit_expected[4] = 9;
    EXPECT_EQ(unit_colours(), unit_expected);
    EXPECT_EQ(screen.repaints, row().repaints);
    if (const auto* rgb = preview_rgb()) {
        EXPECT_EQ((*rgb)[4], kVioletRed);
        // The box was seeded with 1, 2, 3 and now shows White, so a choice for one window
        // refreshes other boxes from their stored codes as well.
        EXPECT_EQ((*rgb)[3], (Rgb{255, 255, 255})) << "window 4 keeps White";
    }
}

// Sending alone builds the frame from the stored channel and stores nothing.
TEST_P(ColourOps, SendingAloneTakesTheStoredChannelAndStoresNothing) {
    channel() = 5;
    const MultiviewUnit before = known();
    EXPECT_TRUE(row().send(session(), 9));
    EXPECT_EQ(sent(), std::vector<std::string>{row().frame_window_5});
    // The frame went out, yet the record keeps its old colour. Storing belongs to the choose
    // operation, which does so after a successful send.
    EXPECT_EQ(known(), before);
    EXPECT_EQ(screen.repaints, 0);
}

// A frame that did not go out changes nothing: not the record, not the preview.
TEST_P(ColourOps, AFrameThatDidNotGoOutChangesNothing) {
    channel() = 0;
    const MultiviewUnit before = known();
    const auto umd_rgb = screen_state().m_preview_umd_rgb;
    const auto resolution_rgb = screen_state().m_preview_resolution_rgb;

    // Each of the sessions below starts from the same fields as the listed unit.
    state.m_device_index = -1;  // on the network: no device to send to
    // Changing the selection changes which record known() returns, so the saved fields are copied
    // in again to make the comparisons below meaningful.
    known() = before;
    EXPECT_FALSE(row().choose(session(), screen_state(), screen, 2));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Please choose a device");
    EXPECT_EQ(known(), before);

    list_serial_device(0xA1);
    line.attach(unit);
    // The port is closed after the unit is attached and listed, so a device is selected and the
    // failure comes from the line itself, unlike the case above.
    links.serial.port().close_port(500);  // on the serial line: the port is closed
    known() = before;
    EXPECT_FALSE(row().choose(session(), screen_state(), screen, 2));

    EXPECT_TRUE(network.sent.empty());
    EXPECT_TRUE(line.written.empty());
    // This checks the serial session's record; the record used without a device was compared
    // before the selection changed.
    EXPECT_EQ(known(), before);
    EXPECT_EQ(screen_state().m_preview_umd_rgb, umd_rgb);
    EXPECT_EQ(screen_state().m_preview_resolution_rgb, resolution_rgb);
    EXPECT_EQ(screen.repaints, 0);
    EXPECT_EQ(unit_colours(), sim::MultiviewerDevice::filled(7));
}

// Neither a channel past the record's windows nor a code past the colour table
// reaches the wire or any array; channel 255 must not write past the 16 entries.
TEST_P(ColourOps, OutOfRangeChannelsAndColoursSendAndStoreNothing) {
    const MultiviewUnit before_all = known();
    // 17 is the first channel past 16 windows, 128 would turn negative if read as a signed byte,
    // and 255 is the largest value the field can hold.
    for (int bad_channel : {17, 128, 255}) {
        channel() = static_cast<std::uint8_t>(bad_channel);
        const MultiviewUnit before = known();
        EXPECT_FALSE(row().choose(session(), screen_state(), screen, 3)) << bad_channel;
        // Send is tried on its own too, so it must refuse a bad channel without relying on choose
        // to check first.
        EXPECT_FALSE(row().send(session(), 3)) << bad_channel;
        EXPECT_EQ(known(), before) << bad_channel;
    }
    channel() = 0;
    // Valid codes run from 0 to 15. The value 256 would become 0 if narrowed to a byte before the
    // check, and so pass as a valid colour.
    for (int bad_colour : {-1, 16, 255, 256}) {
        EXPECT_FALSE(row().choose(session(), screen_state(), screen, bad_colour)) << bad_colour;
        EXPECT_FALSE(row().send(session(), bad_colour)) << bad_colour;
    }
    // The channel is part of the compared record and the test itself changed it, so it is put back
    // before the whole record is compared.
    channel() = before_all.*row().channel;
    EXPECT_EQ(known(), before_all);
    EXPECT_TRUE(network.sent.empty());
    EXPECT_EQ(screen.repaints, 0);
}

// The choice by list goes to that list's own operation.
TEST_P(ColourOps, ChoosingByListIsTheListsOwnOperation) {
    channel() = 5;
    // The expected results are those of calling the row's own function with channel 5, so a wrong
    // branch shows up as a wrong frame or a wrong array.
    EXPECT_TRUE(choose_colour(session(), screen_state(), screen, row().list, 9));
    EXPECT_EQ(sent(), std::vector<std::string>{row().frame_window_5});
    EXPECT_EQ(colour_of(5), 9);
    EXPECT_EQ(screen.repaints, row().repaints);
}

// The row name becomes the test suffix, so it must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Lists, ColourOps, testing::ValuesIn(kListRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The UMD lists follow "Source Channel", the resolution lists "Window Channel".
TEST(ColourGroups, EachListFollowsItsOwnChannel) {
    test::MemoryRig rig;
    auto unit = std::make_shared<sim::Device>(sim::MultiviewerDevice{});
    rig.network.attach(unit, kUnitAddress);
    rig.list_device("10.0.0.7", 0xA1, 0x01);
    MultiviewUnit& known = rig.session().multiviewer;
    known.window_count = 4;
    // The two channels are given different values, so an operation that reads the other group's
    // channel sends a visibly wrong byte 17.
    known.umd_color_channel = 2;
    known.resolution_color_window = 0;
    test::CountingScreen screen;

    EXPECT_TRUE(choose_umd_text_color(rig.session(), rig.state.multiview_page, screen, 4));
    EXPECT_TRUE(choose_resolution_back_color(rig.session(), rig.state.multiview_page, screen, 4));

    ASSERT_EQ(rig.network.sent.size(), 2u);
    EXPECT_EQ(rig.network.sent[0].bytes[17], 2);
    EXPECT_EQ(rig.network.sent[1].bytes[17], 0);
    // Channel 2 changes entry 1 only, and the rest stay at the unit's starting code 7.
    sim::WindowBytes window_2 = sim::MultiviewerDevice::filled(7);
    window_2[1] = 4;
    EXPECT_EQ(unit->multiviewer()->umd_text_color, window_2);
    // The unit recolours all 16 entries for channel 0, although the panel's record counts only 4
    // windows here.
    EXPECT_EQ(unit->multiviewer()->resolution_back_color, sim::MultiviewerDevice::filled(4));
}

TEST(ColourSerial, TheFrameCarriesTheSerialHeader) {
    test::MemoryRig rig;
    auto unit = std::make_shared<sim::Device>(sim::MultiviewerDevice{});
    rig.line.attach(unit);
    rig.list_serial_device(0xA1);
    MultiviewUnit& known = rig.session().multiviewer;
    known.window_count = 4;
    known.resolution_color_window = 3;
    rig.state.multiview_page.m_preview_resolution_on = 1;
    test::CountingScreen screen;

    EXPECT_TRUE(choose_resolution_back_color(rig.session(), rig.state.multiview_page, screen, 14));

    // The bytes that hold the unit's address in a network frame are zero here, although the device
    // was listed with 0xA1. The sum shrinks with them: 374 is 0x0176, sent as 76 01.
    EXPECT_EQ(to_hex(rig.line.written),
              "A5 6C 16 00 00 00 00 00 00 00 00 00 00 00 00 00 3E 03 0E 76 01 AE");
    EXPECT_EQ(known.windows[2].resolution_back_color, 14);
    // Code 14 paints the same white as code 7, so the preview alone cannot tell them apart; the
    // record and the unit are checked for the code itself.
    EXPECT_EQ(rig.state.multiview_page.m_preview_resolution_rgb[2], (Rgb{255, 255, 255}))
        << "Trans";
    EXPECT_EQ(unit->multiviewer()->resolution_back_color[2], 14);
    EXPECT_EQ(screen.repaints, 1);
}

// ---- Channels ------------------------------------------------------------------

struct EntriesRow {
    // Tests narrow this to a signed byte, so rows must stay between -128 and 127 to keep their
    // meaning.
    int window_count;
    std::vector<std::string> names;
};

class ChannelEntries : public testing::TestWithParam<EntriesRow> {};

TEST_P(ChannelEntries, AreAllChannelThenOnePerWindow) {
    MultiviewUnit state;
    state.window_count = static_cast<std::int8_t>(GetParam().window_count);
    EXPECT_EQ(colour_channel_names(state), GetParam().names);
    // The count must agree with the names, including the leading entry for all channels: 4 windows
    // give 5 entries.
    EXPECT_EQ(colour_channel_entries(state), static_cast<int>(GetParam().names.size()));
}

// Builds the expected list independently of the code under test. The index of a name equals its
// channel number, so CH_1 sits at index 1.
std::vector<std::string> all_and_windows(int n) {
    std::vector<std::string> names{"All Channel"};
    for (int k = 1; k <= n; ++k)
        names.push_back("CH_" + std::to_string(k));
    return names;
}

INSTANTIATE_TEST_SUITE_P(
    Counts, ChannelEntries,
    testing::Values(EntriesRow{0, {"All Channel"}}, EntriesRow{-3, {"All Channel"}},
                    EntriesRow{1, {"All Channel", "CH_1"}},
                    EntriesRow{4, {"All Channel", "CH_1", "CH_2", "CH_3", "CH_4"}},
                    EntriesRow{16, all_and_windows(16)},
                    // No list reaches past the record's 16 windows.
                    EntriesRow{100, all_and_windows(16)}),
    [](const auto& info) {
        // A minus sign is not allowed in a test name, so -3 is spelled minus_3.
        const int n = info.param.window_count;
        return n < 0 ? "minus_" + std::to_string(-n) : "count_" + std::to_string(n);
    });

struct SettleRow {
    int window_count;
    int stored;
    int settled;
};

class ChannelSettle : public testing::TestWithParam<SettleRow> {};

// Both groups start from the same stored value, so settling only one of them would fail. The limit
// is the current window count: 4 stays with 4 windows but becomes 0 with 1.
TEST_P(ChannelSettle, AStoredChannelPastTheListBecomesAllChannel) {
    MultiviewUnit state;
    state.window_count = static_cast<std::int8_t>(GetParam().window_count);
    state.umd_color_channel = static_cast<std::uint8_t>(GetParam().stored);
    state.resolution_color_window = static_cast<std::uint8_t>(GetParam().stored);
    settle_colour_channels(state);
    EXPECT_EQ(colour_channel(state, ColourGroup::Umd), GetParam().settled);
    EXPECT_EQ(colour_channel(state, ColourGroup::Resolution), GetParam().settled);
}

INSTANTIATE_TEST_SUITE_P(Rows, ChannelSettle,
                         testing::Values(SettleRow{4, 4, 4}, SettleRow{4, 0, 0}, SettleRow{4, 5, 0},
                                         SettleRow{1, 4, 0}, SettleRow{0, 1, 0},
                                         SettleRow{16, 16, 16}, SettleRow{16, 17, 0},
                                         SettleRow{16, 255, 0}));

// The list index is itself the channel number, so with 4 windows the valid choices run from 0 to
// 4.
TEST(ChannelChoice, StoresTheIndexInItsGroupAndSendsNothing) {
    test::MemoryRig rig;
    rig.list_device("10.0.0.7", 0xA1, 0x01);
    MultiviewUnit& state = rig.session().multiviewer;
    state.window_count = 4;

    EXPECT_TRUE(choose_colour_channel(state, ColourGroup::Umd, 4));
    EXPECT_TRUE(choose_colour_channel(state, ColourGroup::Resolution, 0));
    EXPECT_EQ(state.umd_color_channel, 4);
    EXPECT_EQ(state.resolution_color_window, 0);

    // No selection, or an entry the list does not hold, stores nothing.
    for (int bad : {-1, 5, 17, 255}) {
        // Refused values leave the earlier choices, 4 and 0, in place; 5 is the first index past
        // this list.
        EXPECT_FALSE(choose_colour_channel(state, ColourGroup::Umd, bad)) << bad;
        EXPECT_FALSE(choose_colour_channel(state, ColourGroup::Resolution, bad)) << bad;
    }
    EXPECT_EQ(colour_channel(state, ColourGroup::Umd), 4);
    EXPECT_EQ(colour_channel(state, ColourGroup::Resolution), 0);
    EXPECT_TRUE(rig.network.sent.empty());
    // No socket is even created, so choosing a channel is purely a change to the panel's record.
    EXPECT_EQ(rig.sockets.created, 0);
}

TEST(ShownColour, IsTheChannelWindowsOrWindowOnesForAllChannel) {
    // The UMD codes differ per window, k in one array and 15 - k in the other, so the returned
    // value reveals which entry and which list were read.
    MultiviewUnit state;
    for (std::size_t k = 0; k < 16; ++k) {
        state.windows[k].umd_text_color = static_cast<std::uint8_t>(k);
        state.windows[k].umd_back_color = static_cast<std::uint8_t>(15 - k);
        state.windows[k].resolution_text_color = 3;
        state.windows[k].resolution_back_color = 4;
    }
    state.windows[1].resolution_back_color = 200;  // not a colour the lists hold

    state.umd_color_channel = 6;
    // Channel 6 reads entry 5, which holds 5 for text and 15 - 5 = 10 for back.
    EXPECT_EQ(shown_colour(state, ColourList::UmdText), 5);
    EXPECT_EQ(shown_colour(state, ColourList::UmdBack), 10);
    state.umd_color_channel = 0;
    // Channel 0 covers all windows and has no single colour, so window 1 stands for them: entry 0
    // holds 0 and 15.
    EXPECT_EQ(shown_colour(state, ColourList::UmdText), 0);
    EXPECT_EQ(shown_colour(state, ColourList::UmdBack), 15);
    state.umd_color_channel = 255;
    // The result -1 means no colour to show. Here the channel has no window; below, channel 2 has
    // one, but its stored code 200 is outside the list.
    EXPECT_EQ(shown_colour(state, ColourList::UmdText), -1);

    state.resolution_color_window = 1;
    EXPECT_EQ(shown_colour(state, ColourList::ResolutionText), 3);
    EXPECT_EQ(shown_colour(state, ColourList::ResolutionBack), 4);
    state.resolution_color_window = 2;
    EXPECT_EQ(shown_colour(state, ColourList::ResolutionBack), -1);
}

}  // namespace
}  // namespace kv
