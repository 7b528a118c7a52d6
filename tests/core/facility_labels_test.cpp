/*
 * Checks LabelDesk, which keeps the wanted texts and colours for a multiviewer's windows and turns
 * them into frames one at a time, and the mapping that turns TSL packets into such wishes. A
 * caller loops over next_command and sent: the first offers a frame, the second confirms it went
 * out and lets the desk move on. read_back and forget_unit alter what the desk believes the unit
 * shows, which decides what still needs sending. Windows count from 1 to 16 here, while the unit's
 * window array starts at 0.
 */
#include <gtest/gtest.h>

#include "gateway/label_desk.h"
#include "gateway/tsl_mapping.h"
#include "protocol/multiview_codec.h"

namespace kv::gateway {
namespace {

const FrameHeader kHeader{0xA1, 0x01, 0x01};

Bytes text_frame(std::uint8_t window, std::u16string_view text) {
    return build_umd_text_frame(kHeader, window, text).frame;
}

// Every command the desk has for the unit, each sent as it comes.
std::vector<Bytes> drain(LabelDesk& desk) {
    std::vector<Bytes> sent;
    while (auto command = desk.next_command(kHeader)) {
        sent.push_back(*command);
        // Without this call next_command would offer the same frame again and the loop would not
        // advance. The cap below turns a desk that keeps producing frames into a test failure
        // instead of a hang.
        desk.sent();
        if (sent.size() > 100) {
            ADD_FAILURE() << "the desk never runs dry";
            break;
        }
    }
    return sent;
}

TEST(LabelDesk, ARepeatedLabelSendsNothingMore) {
    LabelDesk desk;
    EXPECT_EQ(desk.want_text(3, u"CAM 3"), LabelDesk::Wish::Taken);
    EXPECT_EQ(drain(desk), std::vector<Bytes>{text_frame(3, u"CAM 3")});
    EXPECT_EQ(desk.want_text(3, u"CAM 3"), LabelDesk::Wish::Unchanged);
    EXPECT_TRUE(drain(desk).empty());
    EXPECT_TRUE(desk.idle());
}

TEST(LabelDesk, OnlyTheLatestWishPerWindowWaitsAndOneCommandLeavesAtATime) {
    LabelDesk desk;
    desk.want_text(1, u"A");
    desk.want_text(1, u"B");
    desk.want_text(1, u"C");
    desk.want_colours(2, {7, 2});
    const auto first = desk.next_command(kHeader);
    ASSERT_TRUE(first);
    EXPECT_EQ(desk.next_command(kHeader), first) << "until it went out, it stays the next";
    // Three texts for window 1 collapse into the last one, while a single colour wish becomes two
    // frames, text colour first and then back colour.
    EXPECT_EQ(drain(desk),
              (std::vector<Bytes>{text_frame(1, u"C"), build_umd_text_color_frame(kHeader, 2, 7),
                                  build_umd_back_color_frame(kHeader, 2, 2)}));
}

TEST(LabelDesk, AWindowWhoseLabelKeepsChangingHoldsNoneOfTheOthersBack) {
    LabelDesk desk;
    desk.want_text(1, u"A0");
    desk.want_text(9, u"NINE");
    ASSERT_EQ(desk.next_command(kHeader), text_frame(1, u"A0"));
    desk.sent();
    desk.want_text(1, u"A1");  // changed again before the next send
    // Window 1 has a newer wish waiting, but having just been served it yields to window 9.
    // Picking the lowest window each time would starve the higher ones.
    EXPECT_EQ(desk.next_command(kHeader), text_frame(9, u"NINE"));
}

TEST(LabelDesk, ControlCharactersAreRefusedAndLongTextsCutAsTheFrameCutsThem) {
    LabelDesk desk;
    EXPECT_EQ(desk.want_text(4, u"CAM\n4"), LabelDesk::Wish::Refused);
    EXPECT_EQ(desk.want_text(4, u"CAM\x85"), LabelDesk::Wish::Refused);
    // Windows 0 and 17 fall just outside 1 to 16, and colour 16 is refused too. Refused wishes
    // leave nothing behind, so the desk is still idle.
    EXPECT_EQ(desk.want_text(0, u"CAM"), LabelDesk::Wish::Refused);
    EXPECT_EQ(desk.want_text(17, u"CAM"), LabelDesk::Wish::Refused);
    EXPECT_EQ(desk.want_colours(4, {16, 0}), LabelDesk::Wish::Refused);
    EXPECT_TRUE(desk.idle());
    // 15 units and a surrogate pair: the pair would be split, so it is left out.
    const std::u16string long_text = std::u16string(15, u'x') + u"\U0001F3A5";
    desk.want_text(4, long_text);
    EXPECT_EQ(drain(desk), std::vector<Bytes>{text_frame(4, std::u16string(15, u'x'))});
    EXPECT_EQ(umd_carried_text(std::u16string(20, u'y')), std::u16string(16, u'y'));
}

TEST(LabelDesk, EverythingWantedGoesAgainWhenTheUnitsLinkReturns) {
    LabelDesk desk;
    desk.want_text(1, u"ONE");
    desk.want_colours(1, {1, 2});
    ASSERT_EQ(drain(desk).size(), 3u);
    desk.forget_unit();
    EXPECT_EQ(drain(desk).size(), 3u);
}

TEST(LabelDesk, AReadBackThatShowsTheWishSendsNothingAndOneThatDiffersSendsIt) {
    LabelDesk desk;
    desk.want_text(2, u"CAM 2");
    MultiviewUnit unit;
    unit.windows[1].umd_text = u"CAM 2";
    desk.read_back(unit);
    EXPECT_TRUE(desk.idle());
    unit.windows[1].umd_text = u"changed at the unit";
    // The wish has not been sent yet, so a read-back that differs puts its frame in the queue. In
    // the next test the frames had already gone out, and there a differing read-back queues
    // nothing.
    desk.read_back(unit);
    EXPECT_EQ(drain(desk), std::vector<Bytes>{text_frame(2, u"CAM 2")});
}

TEST(LabelDesk, AReadBackAloneNeverSendsBackOverALabelChangedAtTheUnit) {
    LabelDesk desk;
    desk.want_text(3, u"CAM 3");
    desk.want_colours(3, {7, 2});
    ASSERT_EQ(drain(desk).size(), 3u);
    // Someone at the panel relabels window 3; the next read-back shows it.
    MultiviewUnit unit;
    unit.windows[2].umd_text = u"FROM PANEL";
    unit.windows[2].umd_text_color = 1;
    unit.windows[2].umd_back_color = 2;
    desk.read_back(unit);
    EXPECT_TRUE(drain(desk).empty()) << "no packet asked for it again";
    // The controller sends its label again: it differs from what was read back.
    EXPECT_EQ(desk.want_text(3, u"CAM 3"), LabelDesk::Wish::Taken);
    desk.want_colours(3, {7, 2});
    EXPECT_EQ(drain(desk), (std::vector<Bytes>{text_frame(3, u"CAM 3"),
                                               build_umd_text_color_frame(kHeader, 3, 7)}))
        << "only what differs from the read-back";
    // A unit whose link returns is told everything again.
    desk.forget_unit();
    // Forgetting comes first, then the read-back is taken as a fresh start: text and text colour
    // differ and go again, while back colour 2 matches, which makes two frames instead of three.
    desk.read_back(unit);
    EXPECT_EQ(drain(desk).size(), 2u);
}

LabelMap two_screens() {
    LabelMap map;
    // The last number is the index that lands on window 1, so on screen 1 the indexes 100 to 115
    // are windows 1 to 16, and 99 and 116 miss.
    map.screens = {{std::uint16_t{0}, "mv-a", 0}, {std::uint16_t{1}, "mv-b", 100}};
    map.text_tally.off = UmdColours{7, 0};
    map.text_tally.red = UmdColours{7, 2};
    return map;
}

TEST(TslMapping, ScreensPickTheMultiviewerAndIndexesTheWindow) {
    tsl::V5Packet packet;
    packet.screen = 1;
    packet.messages = {{100, tsl::Tally::Off, tsl::Tally::Red, tsl::Tally::Off, 3, u"B1"},
                       {115, tsl::Tally::Off, tsl::Tally::Green, tsl::Tally::Off, 3, u"B16"},
                       {116, tsl::Tally::Off, tsl::Tally::Off, tsl::Tally::Off, 3, u"no window"},
                       {99, tsl::Tally::Off, tsl::Tally::Off, tsl::Tally::Off, 3, u"no window"}};
    const Mapped mapped = map_v5(packet, two_screens());
    ASSERT_EQ(mapped.wishes.size(), 2u);
    EXPECT_EQ(mapped.wishes[0].multiviewer, "mv-b");
    EXPECT_EQ(mapped.wishes[0].window, 1u);
    EXPECT_EQ(mapped.wishes[0].colours, (UmdColours{7, 2}));
    EXPECT_EQ(mapped.wishes[1].window, 16u);
    EXPECT_FALSE(mapped.wishes[1].colours) << "green is not mapped: the colours stay";
    EXPECT_EQ(mapped.outside_map, 2u);
}

TEST(TslMapping, IndexAllIsEveryWindowAndScreenAllEveryMultiviewer) {
    tsl::V5Packet packet;
    packet.screen = tsl::kAll;
    packet.messages = {{tsl::kAll, tsl::Tally::Off, tsl::Tally::Off, tsl::Tally::Off, 0, u"X"}};
    const Mapped mapped = map_v5(packet, two_screens());
    EXPECT_EQ(mapped.wishes.size(), 32u);
    EXPECT_EQ(mapped.outside_map, 0u);
    // The packet still holds one message for every index, but with no multiviewer behind screen 7
    // it counts once as outside the map, not once per window.
    packet.screen = 7;  // a screen nothing maps
    EXPECT_EQ(map_v5(packet, two_screens()).outside_map, 1u);
}

TEST(TslMapping, V31AddressesAndTheLowestLitTallyPickTheColours) {
    LabelMap map;
    map.v31_multiviewer = "mv-a";
    map.v31_offset = 0;
    map.v31_tallies[0] = UmdColours{7, 2};  // tally 1: red back
    map.v31_tallies[1] = UmdColours{7, 4};  // tally 2: green back
    map.v31_off = UmdColours{7, 0};
    tsl::V31Packet packet;
    // Address 4 is window 5 when the offset is 0. Tallies 1 and 2 are both lit below and the lower
    // one wins, giving {7, 2}.
    packet.address = 4;
    packet.tally[1] = true;
    packet.tally[0] = true;
    packet.text = "CAM 5";
    Mapped mapped = map_v31(packet, map);
    ASSERT_EQ(mapped.wishes.size(), 1u);
    EXPECT_EQ(mapped.wishes[0].window, 5u);
    EXPECT_EQ(mapped.wishes[0].text, u"CAM 5");
    EXPECT_EQ(mapped.wishes[0].colours, (UmdColours{7, 2}));
    packet.tally[0] = packet.tally[1] = false;
    EXPECT_EQ(map_v31(packet, map).wishes[0].colours, (UmdColours{7, 0}));
    packet.address = 16;  // window 17
    EXPECT_EQ(map_v31(packet, map).outside_map, 1u);
}

}  // namespace
}  // namespace kv::gateway
