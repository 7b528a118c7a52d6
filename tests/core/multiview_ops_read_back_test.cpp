/*
 * Checks how a multiviewer's get-all-data reply becomes the program's record of the unit, first by
 * applying built replies directly and then by running the whole read-back over in-memory links.
 * The direct tests take a simulator's reply, edit bytes where needed, parse it and compare the
 * record. The read-back tests list a simulated unit as the selected device, then set faults or
 * queue arrivals before starting, because the read-back runs to its end within one call. Arrivals
 * and waits share a simulated clock, so a wait can be compared with its bound exactly.
 */
#include <gtest/gtest.h>

#include <functional>

#include "multiview/multiview_read_back.h"
#include "multiview/multiview_state.h"
#include "multiview_support.h"
#include "protocol/commands.h"
#include "sim/multiviewer_device.h"
#include "support/hex.h"
#include "support/memory_links.h"
#include "support/sim_faults.h"

namespace kv {
namespace {

using test::from_hex;
using test::to_hex;

using test::kUnitAddress;

// The unit's reply to get-all-data as the simulator builds it, then changed by
// hand where a row needs bytes the simulator would never send.
Bytes reply_from(const sim::MultiviewerDevice& device,
                 const std::function<void(Bytes&)>& change = {}) {
    // The change runs on the finished frame and nothing is recomputed after it, so an edited byte
    // reaches the parser exactly as written.
    Bytes reply = sim::build_all_data_reply(device, sim::Link::network);
    if (change)
        change(reply);
    return reply;
}

// Returns void because ASSERT_TRUE leaves the enclosing function with a bare return. A failed
// parse therefore ends only this helper: the record stays as it was and the caller's own checks
// still run.
void apply_reply(MultiviewUnit& panel, const Bytes& reply) {
    const auto parsed = parse_all_data_reply(reply.data(), reply.size());
    ASSERT_TRUE(parsed);
    apply_all_16_view_reply(panel, *parsed);
}

// ---- Applying a reply --------------------------------------------------------

struct CountRow {
    int count;
    int window_count;  // the window count afterwards
    int layout;        // the layout afterwards (it was 3 before)
};

class ReplyWindowCount : public testing::TestWithParam<CountRow> {};

TEST_P(ReplyWindowCount, GoesThroughTheLayoutTable) {
    MultiviewUnit panel;
    // Starting from 3 shows whether the layout was kept: count 5 must leave the 3 in place, while
    // count 9 must replace it with 4.
    panel.layout = 3;
    sim::MultiviewerDevice unit;
    unit.window_count = static_cast<std::uint8_t>(GetParam().count);
    apply_reply(panel, reply_from(unit));
    EXPECT_EQ(panel.window_count, GetParam().window_count);
    EXPECT_EQ(panel.layout, GetParam().layout);
}

INSTANTIATE_TEST_SUITE_P(Counts, ReplyWindowCount,
                         testing::Values(CountRow{1, 1, 0}, CountRow{4, 4, 1}, CountRow{6, 6, 2},
                                         CountRow{8, 8, 3}, CountRow{9, 9, 4}, CountRow{10, 10, 5},
                                         CountRow{16, 16, 6},
                                         // Not a layout: one window, the layout kept.
                                         CountRow{5, 1, 3}, CountRow{0, 1, 3}, CountRow{255, 1, 3}),
                         [](const auto& info) {
                             return "count_" + std::to_string(info.param.count);
                         });

// One record takes three replies in a row, so each step starts from the index the last one left: 4
// stays 4, then becomes 7, then 8. Codes and indexes are separate numberings, since code 14 is
// index 7 and code 6 is index 8.
TEST(ReplyApply, ResolutionCodesGoThroughTheirTable) {
    MultiviewUnit panel;
    panel.resolution = 4;
    sim::MultiviewerDevice unit;
    unit.resolution_code = 2;  // no such code: the index stays
    apply_reply(panel, reply_from(unit));
    EXPECT_EQ(panel.resolution, 4);
    unit.resolution_code = 14;
    apply_reply(panel, reply_from(unit));
    EXPECT_EQ(panel.resolution, 7) << "720p60";
    unit.resolution_code = 6;
    apply_reply(panel, reply_from(unit));
    EXPECT_EQ(panel.resolution, 8) << "720p50";
}

TEST(ReplyApply, EveryOtherFieldIsStoredAsTheUnitSentIt) {
    MultiviewUnit panel;
    // Offsets count from the start of the frame: byte 22 holds the audio source and byte 618 the
    // UMD background colour of the first window.
    apply_reply(panel, reply_from(test::sample_multiviewer(), [](Bytes& r) {
                    r[618] = 200;  // a colour index past the table is kept as it came
                    r[22] = 40;    // so is an audio channel past 16
                }));
    EXPECT_EQ(panel.umd_display, 1);
    EXPECT_EQ(panel.audio_meter, 0);
    EXPECT_EQ(panel.audio_source, 40);
    EXPECT_EQ(panel.resolution_display, 1);
    MultiviewPageState page;
    // The preview flags live in the page state and not in the record, so this call has to carry
    // them over before they can be compared.
    show_preview_flags(panel, page);
    EXPECT_EQ(
        (std::array{page.m_preview_umd_on, page.m_preview_meter_on, page.m_preview_resolution_on}),
        (std::array{1, 0, 1}));
    EXPECT_EQ(panel.windows[0].source, 3);
    EXPECT_EQ(panel.windows[1].source, 3);
    EXPECT_EQ(panel.windows[2].source, 16);
    EXPECT_EQ(panel.windows[15].source, 1);
    EXPECT_EQ(panel.border, 0);
    EXPECT_EQ(panel.windows[15].umd_text_color, 2);
    EXPECT_EQ(panel.windows[0].umd_back_color, 200);
    EXPECT_EQ(panel.windows[1].umd_back_color, 6);
    EXPECT_EQ(panel.windows[7].resolution_text_color, 9);
    EXPECT_EQ(panel.windows[15].resolution_back_color, 15);
    // The colour page's own choices are never taken from the unit.
    EXPECT_EQ(panel.umd_color_channel, 1);
    EXPECT_EQ(panel.resolution_color_window, 1);
    EXPECT_EQ(panel.windows[0].umd_text, u"CAM1");
    EXPECT_EQ(panel.windows[15].umd_text, u"演播室");
}

struct SlotRow {
    const char* name;
    std::uint8_t length;
    Bytes text;  // the slot's text bytes
    std::u16string expected;
};

class ReplyUmdSlot : public testing::TestWithParam<SlotRow> {};

// Window 3's slot; the slots either side keep their own texts.
TEST_P(ReplyUmdSlot, FollowsTheLengthRules) {
    MultiviewUnit panel;
    // A text already in place tells a cleared slot from an untouched one: length 0 must empty it,
    // length 40 must leave it.
    panel.windows[2].umd_text = u"OLD";
    sim::MultiviewerDevice unit;
    unit.umd_text[1] = u"LEFT";
    unit.umd_text[3] = u"RIGHT";
    const SlotRow& row = GetParam();
    apply_reply(panel, reply_from(unit, [&](Bytes& r) {
                    // A slot takes 33 bytes, one for the length in bytes and 32 for the text, and
                    // the first slot starts at byte 24. Window 3 has index 2, so its slot starts
                    // at 24 + 66 = 90 and ends at byte 122.
                    const std::size_t slot = 24 + 33 * 2;
                    std::fill(r.begin() + slot, r.begin() + slot + 33, 0);
                    r[slot] = row.length;
                    std::copy(row.text.begin(), row.text.end(), r.begin() + slot + 1);
                }));
    EXPECT_EQ(panel.windows[2].umd_text, row.expected);
    EXPECT_EQ(panel.windows[1].umd_text, u"LEFT");
    EXPECT_EQ(panel.windows[3].umd_text, u"RIGHT");
}

// Text is little-endian UTF-16. The five bytes 41 00 42 00 43 give A, B and a last unit with only
// its low byte, whose high byte counts as zero, so the result is ABC. In the last row eight bytes
// are declared, but the second unit is zero, so B and C are dropped.
INSTANTIATE_TEST_SUITE_P(
    Slots, ReplyUmdSlot,
    testing::Values(SlotRow{"empty", 0, from_hex("41 00"), u""},
                    SlotRow{"sixteen_units", 32, Bytes(32, 0x5A), std::u16string(16, u'\x5A5A')},
                    SlotRow{"over_32_keeps_the_text", 40, Bytes(32, 0x41), u"OLD"},
                    SlotRow{"odd_length", 5, from_hex("41 00 42 00 43"), u"ABC"},
                    SlotRow{"zero_unit_ends_it", 8, from_hex("41 00 00 00 42 00 43 00"), u"A"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Read-back over the network ---------------------------------------------

class NetworkReadBack : public testing::Test, protected test::MemoryRig {
protected:
    NetworkReadBack() {
        unit = std::make_shared<sim::Device>(test::sample_multiviewer());
        network.attach(unit, kUnitAddress);
        list_device("10.0.0.7", 0xA1, 0x01);
    }
    // The record that the read-back fills. Its window count starts at 0, which the failure tests
    // use as the sign that nothing was applied.
    MultiviewUnit& known() { return session().multiviewer; }
    std::shared_ptr<sim::Device> unit;
};

TEST_F(NetworkReadBack, AppliesTheUnitsReplyAndEndsThere) {
    const auto start = clock.now_ms();
    EXPECT_TRUE(test::page_read_back(state, session()));
    EXPECT_LT(elapsed_ms(start), 5) << "the wait ends with the reply";
    ASSERT_EQ(network.sent.size(), 1u);
    // The length field 14 00 is 20 bytes, low byte first, and the 32 at byte 16 is the command.
    // The two bytes before the closing AE are the sum of everything ahead of them: A5 + 6C + 14 +
    // A1 + 01 + 01 + 32 = 1FA, sent as FA 01.
    EXPECT_EQ(to_hex(network.sent[0].bytes),
              "A5 6C 14 00 A1 01 01 00 00 00 00 00 00 00 00 00 32 FA 01 AE");
    EXPECT_EQ(network.sent[0].to, (Ipv4Endpoint{kUnitAddress, 7000}));
    EXPECT_EQ(known().window_count, 9);
    EXPECT_EQ(known().layout, 4);
    EXPECT_EQ(known().windows[15].umd_text, u"演播室");
    EXPECT_EQ(state.multiview_page.m_read_back_done, 1);
    EXPECT_FALSE(links.udp.is_open());
}

TEST_F(NetworkReadBack, ASilentUnitIsWaitedForItsBoundAndChangesOnlyTheDoneFlag) {
    unit->set_faults(test::silent());
    known().windows[0].umd_text = u"KEEP";
    const MultiviewUnit before = known();
    test::TraceCapture traces;
    const auto start = clock.now_ms();
    EXPECT_FALSE(test::page_read_back(state, session()));
    EXPECT_EQ(elapsed_ms(start), multiview_read_back::kNetworkBoundMs);
    EXPECT_EQ(known(), before);
    EXPECT_EQ(known().windows[0].umd_text, u"KEEP");
    EXPECT_EQ(state.multiview_page.m_read_back_done, 1);
    EXPECT_TRUE(traces.contains("wait time over \n"));
    // The one request went out and nothing after it.
    ASSERT_EQ(network.sent.size(), 1u);
    EXPECT_EQ(to_hex(network.sent[0].bytes),
              "A5 6C 14 00 A1 01 01 00 00 00 00 00 00 00 00 00 32 FA 01 AE");
    EXPECT_EQ(network.sent[0].to, (Ipv4Endpoint{kUnitAddress, 7000}));
    EXPECT_EQ(network.received, 0u);
}

TEST_F(NetworkReadBack, AReplyAfterTheBoundIsNotRead) {
    // The reply is still on its way when the wait gives up, so the count stays at 0 instead of
    // becoming 9.
    unit->set_faults(test::delayed(201));
    EXPECT_FALSE(test::page_read_back(state, session()));
    EXPECT_EQ(known().window_count, 0);
    EXPECT_EQ(state.multiview_page.m_read_back_done, 1);
}

// Only the unit's own address counts, from any port, and only what fits the
// 1024-byte receive buffer; everything else is dropped and the wait goes on.
TEST_F(NetworkReadBack, TakesOnlyAReplyFromTheUnitsAddressThatFitsTheBuffer) {
    // The unit's own answer is held back to 50 ms so that the three datagrams due at 1, 2 and 3 ms
    // are met first.
    unit->set_faults(test::delayed(50));
    sim::MultiviewerDevice other = test::sample_multiviewer();
    // A count of 1 marks the wrong replies: had one been applied, the record would show 1 and not
    // the unit's 9.
    other.window_count = 1;
    const Bytes wrong = reply_from(other);
    network.deliver_at(clock.now_us() + 1000, Datagram{wrong, {0x0A000008, 7000}});
    Bytes oversize = wrong;
    oversize.resize(1025, 0);
    network.deliver_at(clock.now_us() + 2000, Datagram{oversize, {kUnitAddress, 7000}});
    Bytes not_a_reply = wrong;
    not_a_reply[16] = 0x52;
    network.deliver_at(clock.now_us() + 3000, Datagram{not_a_reply, {kUnitAddress, 7000}});

    EXPECT_TRUE(test::page_read_back(state, session()));
    EXPECT_EQ(known().window_count, 9) << "the unit's own reply, 50 ms late";
    EXPECT_EQ(network.received, 4u);
}

TEST_F(NetworkReadBack, AReplyFromAnotherPortOfTheUnitIsTaken) {
    unit->set_faults(test::silent());
    network.deliver_at(clock.now_us() + 1000,
                       Datagram{reply_from(test::sample_multiviewer()), {kUnitAddress, 40000}});
    EXPECT_TRUE(test::page_read_back(state, session()));
    EXPECT_EQ(known().window_count, 9);
}

// Fields past a short reply read as zero, never as what a dropped datagram left.
TEST_F(NetworkReadBack, AShortReplyReadsZerosPastItsEnd) {
    unit->set_faults(test::silent());
    network.deliver_at(clock.now_us() + 1000, Datagram{Bytes(1024, 0x07), {0x0A000008, 7000}});
    Bytes short_reply = reply_from(test::sample_multiviewer());
    // Thirty bytes end inside the first window's slot: its length byte is at 24 and five text
    // bytes follow at 25 to 29.
    short_reply.resize(30);
    network.deliver_at(clock.now_us() + 2000, Datagram{short_reply, {kUnitAddress, 7000}});
    for (WindowState& window : known().windows)
        window.source = 9;
    known().windows[2].umd_text = u"X";

    EXPECT_TRUE(test::page_read_back(state, session()));
    EXPECT_EQ(known().window_count, 9);
    // C 00 A 00 M arrived; the M's high byte and the rest read as zero.
    EXPECT_EQ(known().windows[0].umd_text, u"CAM");
    EXPECT_EQ(known().windows[2].umd_text, u"") << "a zero length byte";
    EXPECT_EQ(known().windows[0].source, 0);
    EXPECT_EQ(known().windows[4].umd_back_color, 0);
}

TEST_F(NetworkReadBack, WithoutADeviceTheOperatorIsToldAndTheFlagStillSet) {
    // With no entry selected nothing can be sent, yet the done flag is set. A closed serial port
    // differs: there the flag stays 0.
    state.m_device_index = -1;
    EXPECT_FALSE(test::page_read_back(state, session()));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Please choose a device");
    EXPECT_TRUE(network.sent.empty());
    EXPECT_EQ(state.multiview_page.m_read_back_done, 1);
}

// ---- Read-back over the serial line ------------------------------------------

class SerialReadBack : public testing::Test, protected test::MemoryRig {
protected:
    SerialReadBack() {
        unit = std::make_shared<sim::Device>(test::sample_multiviewer());
        line.attach(unit);
        list_serial_device(0xA1);
    }
    MultiviewUnit& known() { return session().multiviewer; }
    std::shared_ptr<sim::Device> unit;
};

TEST_F(SerialReadBack, AppliesTheReplyOnceComplete) {
    unit->set_faults(test::in_pieces(100, 30));
    const auto start = clock.now_ms();
    EXPECT_TRUE(test::page_read_back(state, session()));
    // On the serial line the type and number bytes are zero, so the same request sums to A5 + 6C +
    // 14 + 32 = 157, sent as 57 01.
    EXPECT_EQ(to_hex(line.written), "A5 6C 14 00 00 00 00 00 00 00 00 00 00 00 00 00 32 57 01 AE");
    EXPECT_EQ(known().window_count, 9);
    EXPECT_EQ(known().windows[15].umd_text, u"演播室");
    EXPECT_EQ(state.multiview_page.m_read_back_done, 1);
    // Seven pieces 30 ms apart: the wait ends with the last one.
    EXPECT_GE(elapsed_ms(start), 180);
    EXPECT_LT(elapsed_ms(start), 260);
}

TEST_F(SerialReadBack, AReplyBehindAnEchoOfTheRequestIsFound) {
    // The echo arrives at 15 ms and the reply at 20 ms. The echo is a well-formed frame with type
    // A1 and the same command 32, so the search must not stop at it but go on to the longer frame
    // behind it.
    unit->set_faults(test::delayed(20));
    // A line that echoes: our request comes back first, with a multiviewer's type.
    line.arrive_at(clock.now_us() + 15'000,
                   from_hex("A5 6C 14 00 A1 01 00 00 00 00 00 00 00 00 00 00 32 F9 01 AE"));
    EXPECT_TRUE(test::page_read_back(state, session()));
    EXPECT_EQ(known().window_count, 9);
}

TEST_F(SerialReadBack, AGetAllDataFrameFromAnotherDeviceTypeIsIgnored) {
    unit->set_faults(test::silent());
    sim::MultiviewerDevice switcher_like = test::sample_multiviewer();
    // The type is the one field changed from a reply that would be accepted, 81 instead of A1, so
    // it alone decides the outcome.
    switcher_like.type = 0x81;
    line.arrive_at(clock.now_us() + 15'000,
                   sim::build_all_data_reply(switcher_like, sim::Link::serial));
    test::TraceCapture traces;
    const auto start = clock.now_ms();
    EXPECT_FALSE(test::page_read_back(state, session()));
    EXPECT_EQ(known().window_count, 0);
    EXPECT_GE(elapsed_ms(start), multiview_read_back::kSerialBoundMs);
    EXPECT_LT(elapsed_ms(start), multiview_read_back::kSerialBoundMs + 50);
    EXPECT_TRUE(traces.contains("time over \n"));
    EXPECT_EQ(state.multiview_page.m_read_back_done, 1);
    EXPECT_EQ(to_hex(line.written), "A5 6C 14 00 00 00 00 00 00 00 00 00 00 00 00 00 32 57 01 AE")
        << "the one request";
}

TEST_F(SerialReadBack, AClosedPortReadsNothingAndLeavesTheDoneFlag) {
    links.serial.port().close_port(500);
    // Taken after the port is closed, so the zero below covers the read-back alone: it returns at
    // once and does not wait out its bound.
    const auto start = clock.now_ms();
    EXPECT_FALSE(test::page_read_back(state, session()));
    EXPECT_TRUE(line.written.empty());
    EXPECT_EQ(state.multiview_page.m_read_back_done, 0);
    EXPECT_EQ(elapsed_ms(start), 0);
}

TEST_F(SerialReadBack, BytesLeftOnTheLineBeforeTheRequestAreDrained) {
    unit->set_faults(test::silent());
    // Due immediately, so a complete reply is already waiting when the read-back begins. It must
    // be discarded before the request is written, or an old answer could pass for the new one.
    line.arrive_at(clock.now_us(), reply_from(test::sample_multiviewer()));
    EXPECT_FALSE(test::page_read_back(state, session()));
    EXPECT_EQ(known().window_count, 0);
}

// A reply cut short by the end of the accumulation buffer is never read past
// it: the frame is only found once all its declared bytes are in.
TEST_F(SerialReadBack, AFrameStillArrivingWhenTheBoundEndsIsNotApplied) {
    unit->set_faults(test::silent());
    Bytes reply = sim::build_all_data_reply(test::sample_multiviewer(), sim::Link::serial);
    // The full reply is longer than 600 bytes, so the length declared in the frame is not reached
    // before the bound.
    reply.resize(600);
    line.arrive_at(clock.now_us() + 15'000, reply);
    EXPECT_FALSE(test::page_read_back(state, session()));
    EXPECT_EQ(known().window_count, 0);
}

}  // namespace
}  // namespace kv
