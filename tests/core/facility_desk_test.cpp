/*
 * Exercises RouterDesk, which turns a client's text block into either an immediate Reply or a Take
 * whose texts must first be sent to the switcher. The tests carry a Take through by hand: on_block
 * yields it, after_take is told whether it was sent, and the Reply that comes back holds the
 * sender's answer and a change. render then words that change for one listening client, and
 * set_routes feeds in what the switcher itself reports. Client blocks number inputs and outputs
 * from 0, while the switcher's texts and the MatrixRow values number them from 1.
 */
#include <gtest/gtest.h>

#include "gateway/router_desk.h"

namespace kv::gateway {
namespace {

using router::Block;

RouterDesk desk_with_routes() {
    RouterDesk desk("KORVELIN Matrix 8x8", {"CAM 1", "CAM 2"}, {});
    desk.set_routes(MatrixRow{1, 2, 3, 4, 5, 6, 7, 8});
    return desk;
}

// EXPECT_TRUE records a wrong answer without leaving the function, so the second check is needed:
// std::get on the other alternative would throw. The empty Take handed back instead lets the test
// run on.
RouterDesk::Take take_of(RouterDesk& desk, const std::string& client, const Block& block) {
    RouterDesk::Answer answer = desk.on_block(client, block);
    EXPECT_TRUE(std::holds_alternative<RouterDesk::Take>(answer)) << block.header;
    return std::holds_alternative<RouterDesk::Take>(answer) ? std::get<RouterDesk::Take>(answer)
                                                            : RouterDesk::Take{};
}

std::string reply_of(RouterDesk& desk, const std::string& client, const Block& block) {
    RouterDesk::Answer answer = desk.on_block(client, block);
    EXPECT_TRUE(std::holds_alternative<RouterDesk::Reply>(answer)) << block.header;
    return std::holds_alternative<RouterDesk::Reply>(answer)
               ? std::get<RouterDesk::Reply>(answer).to_sender
               : std::string();
}

TEST(RouterDesk, ATakeIsOneTextAndOnceSentIsAckedAndHeardByEveryone) {
    RouterDesk desk = desk_with_routes();
    const auto take = take_of(desk, "10.0.0.5", {"VIDEO OUTPUT ROUTING", {"7 2"}});
    // Zero-based "7 2" asks for input 2 on output 7, which the switcher's text counts as input 3
    // on output 8.
    EXPECT_EQ(take.texts, std::vector<std::string>{"3V8."});
    const RouterDesk::Reply done = desk.after_take(take, /*sent=*/true, false);
    EXPECT_EQ(done.to_sender, "ACK\n\n");
    EXPECT_EQ(desk.render(done.change, "10.0.0.6"), "VIDEO OUTPUT ROUTING:\n7 2\n\n");
    EXPECT_EQ((*desk.routes())[7], 3);
}

TEST(RouterDesk, ASalvoGoesOutAsOneTextPerInput) {
    RouterDesk desk = desk_with_routes();
    const auto take =
        take_of(desk, "10.0.0.5", {"VIDEO OUTPUT ROUTING", {"0 2", "3 2", "7 2", "1 4"}});
    // Lines sharing an input are folded: outputs 0, 3 and 7 on input 2 become "3V1,4,8.", and
    // output 1 on input 4 becomes "5V2.". The change below lists the outputs in rising order, not
    // in the order asked.
    EXPECT_EQ(take.texts, (std::vector<std::string>{"3V1,4,8.", "5V2."}));
    const auto done = desk.after_take(take, true, false);
    EXPECT_EQ(desk.render(done.change, "x"), "VIDEO OUTPUT ROUTING:\n0 2\n1 4\n3 2\n7 2\n\n");
}

TEST(RouterDesk, NothingSentIsNakAndChangesNothing) {
    RouterDesk desk = desk_with_routes();
    const auto take = take_of(desk, "10.0.0.5", {"VIDEO OUTPUT ROUTING", {"7 2"}});
    const auto done = desk.after_take(take, /*sent=*/false, false);
    EXPECT_EQ(done.to_sender, "NAK\n\n");
    EXPECT_TRUE(done.change.empty());
    EXPECT_EQ((*desk.routes())[7], 8);
}

TEST(RouterDesk, WithAReadBackToFollowTheTakeIsAckedAndTheSwitchersRoutesAreHeard) {
    RouterDesk desk = desk_with_routes();
    const auto take = take_of(desk, "10.0.0.5", {"VIDEO OUTPUT ROUTING", {"6 2", "7 2"}});
    // With a read-back on its way the ACK goes out at once but the change stays empty, since the
    // switcher's own report will say what really moved.
    const auto done = desk.after_take(take, true, /*read_back_follows=*/true);
    EXPECT_EQ(done.to_sender, "ACK\n\n");
    EXPECT_TRUE(done.change.empty());
    // The switcher refused output 8: it is heard as it really is.
    const auto change = desk.set_routes(MatrixRow{1, 2, 3, 4, 5, 6, 3, 8});
    // Output 7 went from input 7 to input 3 and is heard as "6 2"; output 8 still holds 8, so it
    // gets no line though the take asked for it.
    EXPECT_EQ(desk.render(change, "x"), "VIDEO OUTPUT ROUTING:\n6 2\n\n");
}

TEST(RouterDesk, AMalformedOrUnknownBlockIsNakAndNothingIsTaken) {
    RouterDesk desk = desk_with_routes();
    EXPECT_EQ(reply_of(desk, "c", {"VIDEO OUTPUT ROUTING", {"7 2", "8 1"}}), "NAK\n\n");
    EXPECT_EQ(reply_of(desk, "c", {"VIDEO OUTPUT ROUTING", {"7 2", "x"}}), "NAK\n\n");
    EXPECT_EQ(reply_of(desk, "c", {"SOMETHING ELSE", {"1 2"}}), "NAK\n\n");
    EXPECT_EQ(reply_of(desk, "c", {"VIDEOHUB DEVICE", {"Device present: false"}}), "NAK\n\n");
    EXPECT_EQ(reply_of(desk, "c", {"PING", {}}), "ACK\n\n");
    EXPECT_EQ(*desk.routes(), (MatrixRow{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(RouterDesk, AnEmptyBlockAsksForItsDump) {
    RouterDesk desk = desk_with_routes();
    EXPECT_EQ(reply_of(desk, "c", {"INPUT LABELS", {}}),
              "ACK\n\nINPUT LABELS:\n0 CAM 1\n1 CAM 2\n2 \n3 \n4 \n5 \n6 \n7 \n\n");
    EXPECT_EQ(reply_of(desk, "c", {"VIDEO OUTPUT ROUTING", {}}),
              "ACK\n\nVIDEO OUTPUT ROUTING:\n0 0\n1 1\n2 2\n3 3\n4 4\n5 5\n6 6\n7 7\n\n");
    // Without routes there is nothing to dump, and the request gets NAK rather than an ACK with an
    // empty block.
    desk.set_routes(std::nullopt);
    EXPECT_EQ(reply_of(desk, "c", {"VIDEO OUTPUT ROUTING", {}}), "NAK\n\n");
}

TEST(RouterDesk, LabelsChangeAndOnlyTheChangedLinesAreHeard) {
    RouterDesk desk = desk_with_routes();
    // "1 " asks for a blank label on an output whose label is already blank. It is accepted, yet
    // output 0 alone appears in the change.
    RouterDesk::Answer answer = desk.on_block("c", {"OUTPUT LABELS", {"0 MON 1", "1 "}});
    ASSERT_TRUE(std::holds_alternative<RouterDesk::Reply>(answer));
    const auto& reply = std::get<RouterDesk::Reply>(answer);
    EXPECT_EQ(reply.to_sender, "ACK\n\n");
    EXPECT_EQ(desk.render(reply.change, "d"), "OUTPUT LABELS:\n0 MON 1\n\n");
    EXPECT_EQ(desk.output_labels()[0], "MON 1");
}

TEST(RouterDesk, LocksBelongToAnAddressAndBindTheOthersTakes) {
    RouterDesk desk = desk_with_routes();
    RouterDesk::Answer own = desk.on_block("10.0.0.5", {"VIDEO OUTPUT LOCKS", {"7 O"}});
    ASSERT_TRUE(std::holds_alternative<RouterDesk::Reply>(own));
    const auto change = std::get<RouterDesk::Reply>(own).change;
    // One change is rendered twice: the letter is chosen for the listener at render time, O for
    // the owner and L for another address.
    EXPECT_EQ(desk.render(change, "10.0.0.5"), "VIDEO OUTPUT LOCKS:\n7 O\n\n");
    EXPECT_EQ(desk.render(change, "10.0.0.6"), "VIDEO OUTPUT LOCKS:\n7 L\n\n");

    // Another client's take of that output, alone or in a salvo: refused whole.
    EXPECT_EQ(reply_of(desk, "10.0.0.6", {"VIDEO OUTPUT ROUTING", {"0 1", "7 1"}}), "NAK\n\n");
    EXPECT_EQ(reply_of(desk, "10.0.0.6", {"VIDEO OUTPUT LOCKS", {"7 U"}}), "NAK\n\n");
    EXPECT_EQ(reply_of(desk, "10.0.0.6", {"VIDEO OUTPUT LOCKS", {"7 O"}}), "NAK\n\n");
    // The owner takes it (from any of its connections).
    EXPECT_EQ(take_of(desk, "10.0.0.5", {"VIDEO OUTPUT ROUTING", {"7 1"}}).texts,
              std::vector<std::string>{"2V8."});
    // A forced release frees it for everyone.
    EXPECT_EQ(reply_of(desk, "10.0.0.6", {"VIDEO OUTPUT LOCKS", {"7 F"}}), "ACK\n\n");
    EXPECT_TRUE(desk.lock_owners().empty());
    EXPECT_EQ(take_of(desk, "10.0.0.6", {"VIDEO OUTPUT ROUTING", {"7 1"}}).texts,
              std::vector<std::string>{"2V8."});
}

TEST(RouterDesk, ThePreludeShowsLocksFromTheClientsSide) {
    RouterDesk desk = desk_with_routes();
    desk.on_block("10.0.0.5", {"VIDEO OUTPUT LOCKS", {"2 O"}});
    EXPECT_NE(desk.prelude_for("10.0.0.5").find("VIDEO OUTPUT LOCKS:\n0 U\n1 U\n2 O\n"),
              std::string::npos);
    EXPECT_NE(desk.prelude_for("10.0.0.9").find("VIDEO OUTPUT LOCKS:\n0 U\n1 U\n2 L\n"),
              std::string::npos);
}

TEST(RouterDesk, ASilentSwitcherIsNotPresentUntilItsRoutesAreKnownAgain) {
    RouterDesk desk = desk_with_routes();
    const auto gone = desk.set_routes(std::nullopt);
    EXPECT_TRUE(gone.presence);
    EXPECT_EQ(desk.render(gone, "c").rfind("VIDEOHUB DEVICE:\nDevice present: false\n", 0), 0u);
    EXPECT_EQ(desk.render(gone, "c").find("ROUTING"), std::string::npos);
    // Output 0 shows input 0 both before the silence and after it, yet the return lists all eight
    // routes: once the routes were unknown, nothing counts as unchanged.
    const auto back = desk.set_routes(MatrixRow{1, 1, 1, 1, 1, 1, 1, 1});
    const std::string text = desk.render(back, "c");
    EXPECT_EQ(text.rfind("VIDEOHUB DEVICE:\nDevice present: true\n", 0), 0u);
    EXPECT_NE(text.find("VIDEO OUTPUT ROUTING:\n0 0\n1 0\n2 0\n3 0\n4 0\n5 0\n6 0\n7 0\n\n"),
              std::string::npos);
}

}  // namespace
}  // namespace kv::gateway
