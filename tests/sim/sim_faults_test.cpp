/*
 * Checks how a finished reply is turned into timed deliveries under a set of faults, and how route
 * changes are held back on outputs that refuse them. plan_delivery takes the reply bytes and a
 * Faults value and returns the pieces in sending order with their times, so no test has to wait or
 * open a connection. Junk datagrams and the wording for the log are tested on their own.
 * refuse_routes works on the routes before and after a text and corrects the second set in place.
 */
#include <gtest/gtest.h>

#include "protocol/frame.h"
#include "sim/faults.h"
#include "sim/frame_rules.h"
#include "sim_frames.h"

namespace kv::sim {
namespace {

using test::frame_of;

// Puts the pieces back together in plan order, so a test can show that cutting a reply neither
// loses nor reorders bytes. Starting at or beyond the end gives an empty result.
Bytes joined(const std::vector<Delivery>& plan, std::size_t from = 0) {
    Bytes out;
    for (std::size_t i = from; i < plan.size(); ++i) {
        out.insert(out.end(), plan[i].bytes.begin(), plan[i].bytes.end());
    }
    return out;
}

TEST(PlanDelivery, WithoutFaultsTheReplyGoesAtOnceInOnePiece) {
    const Bytes reply = frame_of(0x82, 1, 1, 0x52, std::vector<std::uint8_t>(9, 1));
    const auto plan = plan_delivery(reply, Faults{});
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].at_ms, 0);
    EXPECT_EQ(plan[0].bytes, reply);
    // An empty reply, such as a set command leaves, yields no delivery at all and not one delivery
    // of zero bytes.
    EXPECT_TRUE(plan_delivery({}, Faults{}).empty());
}

TEST(PlanDelivery, EachFaultDoesWhatItSays) {
    const Bytes reply = frame_of(0x82, 1, 1, 0x52, std::vector<std::uint8_t>(9, 1));  // 29 bytes

    Faults none;
    // no_reply wins over the other faults: the three junk datagrams are not sent either.
    none.no_reply = true;
    none.junk_count = 3;
    EXPECT_TRUE(plan_delivery(reply, none).empty());

    Faults late;
    late.delay_ms = 250;
    auto plan = plan_delivery(reply, late);
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].at_ms, 250);
    EXPECT_EQ(plan[0].bytes, reply);

    Faults pieces;
    // The 29 bytes are cut into 10, 10 and 9. The delay applies once, to the first piece, and the
    // gap is added for each later one: 5, 45 and 85 ms.
    pieces.chunk_size = 10;
    pieces.chunk_gap_ms = 40;
    pieces.delay_ms = 5;
    plan = plan_delivery(reply, pieces);
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_EQ(plan[0].bytes.size(), 10u);
    EXPECT_EQ(plan[2].bytes.size(), 9u);
    EXPECT_EQ(plan[0].at_ms, 5);
    EXPECT_EQ(plan[1].at_ms, 45);
    EXPECT_EQ(plan[2].at_ms, 85);
    EXPECT_EQ(joined(plan), reply);

    Faults flip;
    // The offset counts from 0 over the whole frame, so 18 is the second data byte. All its bits
    // are inverted, 01 becoming FE, and the checksum is not recomputed.
    flip.flip_byte = 18;
    plan = plan_delivery(reply, flip);
    ASSERT_EQ(plan.size(), 1u);
    Bytes expected = reply;
    expected[18] = static_cast<std::uint8_t>(~expected[18]);
    EXPECT_EQ(plan[0].bytes, expected);

    Faults checksum;
    checksum.corrupt_checksum = true;
    plan = plan_delivery(reply, checksum);
    ASSERT_EQ(plan.size(), 1u);
    // The checksum of a 29-byte frame lies at 26 and 27. The low byte alone is altered, which is
    // enough for frame_fault to report the frame.
    EXPECT_NE(plan[0].bytes[26], reply[26]);
    EXPECT_EQ(plan[0].bytes[27], reply[27]);
    EXPECT_TRUE(frame_fault(plan[0].bytes).has_value());

    Faults flood;
    // Junk goes ahead of the reply, each datagram as a delivery of its own at time 0, so the real
    // frame comes fifth and unchanged.
    flood.junk_count = 4;
    plan = plan_delivery(reply, flood);
    ASSERT_EQ(plan.size(), 5u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_FALSE(is_frame_datagram(plan[k].bytes.data(), plan[k].bytes.size())) << k;
        EXPECT_EQ(plan[k].at_ms, 0);
    }
    EXPECT_EQ(plan[4].bytes, reply);
}

// The reply is 25 bytes long. An offset of 500 must be passed over, neither writing outside the
// buffer nor wrapping round to another byte.
TEST(PlanDelivery, FlipOutsideTheReplyChangesNothing) {
    const Bytes reply = frame_of(0x82, 1, 1, 0xFF, {0, 'A', 0x2D, 0, 0x2D});
    Faults flip;
    flip.flip_byte = 500;
    EXPECT_EQ(joined(plan_delivery(reply, flip)), reply);
}

// Junk must not look like the start of something real: A5 could open a frame and a full stop could
// close a route text. Its 20 bytes are just as many as a frame without data has. Different numbers
// give different bytes, so two datagrams can be told apart.
TEST(JunkDatagram, HoldsNoFrameAndNoTextEnd) {
    for (int k : {0, 1, 99, 12345}) {
        const Bytes j = junk_datagram(k);
        EXPECT_EQ(j.size(), 20u);
        EXPECT_FALSE(is_frame_datagram(j.data(), j.size()));
        for (std::uint8_t b : j) {
            EXPECT_NE(b, '.');
            EXPECT_NE(b, 0xA5);
        }
    }
    EXPECT_NE(junk_datagram(1), junk_datagram(2));
}

TEST(DescribeFaults, NamesEveryFaultSet) {
    Faults f;
    EXPECT_EQ(describe_faults(f), "");
    f.delay_ms = 300;
    f.chunk_size = 5;
    f.chunk_gap_ms = 20;
    EXPECT_EQ(describe_faults(f), "delay 300 ms, pieces of 5 every 20 ms");
    Faults refusing;
    // Refused outputs alone must make any() true, although they leave the delivery of a reply as
    // it is.
    refusing.refused_outputs = output_bit(4) | output_bit(7);
    EXPECT_TRUE(refusing.any());
    EXPECT_EQ(describe_faults(refusing), "routes to outputs 4, 7 refused");
}

// One call of refuse_routes. Position i in the arrays is output i + 1, while refused and kept are
// bit sets made with output_bit, which takes the output number from 1.
struct Refusal {
    const char* name;
    std::array<std::uint8_t, 8> before;
    std::array<std::uint8_t, 8> routed;  // what the text made of them
    std::uint8_t refused;
    std::array<std::uint8_t, 8> after;
    std::uint8_t kept;  // outputs the text tried to change and could not
};

class RefuseRoutes : public testing::TestWithParam<Refusal> {};

TEST_P(RefuseRoutes, PutsRefusedOutputsBackAndSaysWhichChanged) {
    const Refusal& r = GetParam();
    auto routes = r.routed;
    // routes is corrected in place, so it has to be a copy; the parameter itself is const.
    EXPECT_EQ(refuse_routes(r.before, routes, r.refused), r.kept);
    EXPECT_EQ(routes, r.after);
}

// The last row separates the two meanings. All outputs are sent to input 3 while 1 and 2 refuse:
// output 1 was on 3 already and loses nothing, output 2 stays on 2, so kept holds output 2 alone.
// Likewise, refusing outputs the text never touched gives 0.
INSTANTIATE_TEST_SUITE_P(Table, RefuseRoutes,
                         testing::Values(Refusal{"NothingRefused",
                                                 {1, 2, 3, 4, 5, 6, 7, 8},
                                                 {3, 2, 3, 3, 5, 6, 7, 3},
                                                 0,
                                                 {3, 2, 3, 3, 5, 6, 7, 3},
                                                 0},
                                         Refusal{"OneOfThreeRouted",
                                                 {1, 2, 3, 4, 5, 6, 7, 8},
                                                 {3, 2, 3, 3, 5, 6, 7, 3},
                                                 output_bit(4),
                                                 {3, 2, 3, 4, 5, 6, 7, 3},
                                                 output_bit(4)},
                                         Refusal{"RefusedButUntouched",
                                                 {1, 2, 3, 4, 5, 6, 7, 8},
                                                 {3, 2, 3, 4, 5, 6, 7, 8},
                                                 output_bit(4) | output_bit(8),
                                                 {3, 2, 3, 4, 5, 6, 7, 8},
                                                 0},
                                         Refusal{"AlreadyCarryingTheInput",
                                                 {3, 2, 3, 3, 5, 6, 7, 8},
                                                 {3, 3, 3, 3, 3, 3, 3, 3},
                                                 output_bit(1) | output_bit(2),
                                                 {3, 2, 3, 3, 3, 3, 3, 3},
                                                 output_bit(2)}),
                         [](const testing::TestParamInfo<Refusal>& info) {
                             return std::string(info.param.name);
                         });

// The order comes from the output number and not from the order in which the bits were combined:
// 8, 2 and 5 are listed as 2, 5, 8.
TEST(ListOutputs, AscendingWithCommas) {
    EXPECT_EQ(list_outputs(0), "");
    EXPECT_EQ(list_outputs(output_bit(1)), "1");
    EXPECT_EQ(list_outputs(output_bit(8) | output_bit(2) | output_bit(5)), "2, 5, 8");
}

}  // namespace
}  // namespace kv::sim
