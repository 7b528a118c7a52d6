/*
 * Checks the three route commands, APPLY, ONE TO ALL and ONE TO ONE, from the page state to the
 * text a simulated switcher receives over the loopback network or a serial line. A command builds
 * its text from the picked input and pending outputs, hands it to the session's link, and only
 * then updates the applied row, the session's routes and the pictures. Tests that expect a text
 * call log_reaches before they read what was received. The later tests cover commands that cannot
 * be sent and the buttons that start them.
 */
#include <gtest/gtest.h>

#include "matrix/matrix_commands.h"
#include "matrix/matrix_rules.h"
#include "matrix_link_support.h"
#include "protocol/matrix_texts.h"

namespace kv {
namespace {

using test::joined;
using test::whole_row;
using Calls = std::vector<std::string>;

class MatrixCommands : public testing::Test, protected test::MatrixLinkFixture {
protected:
    // Input `input` picked and `outputs` toggled, as the operator does it.
    void edit(int input, std::initializer_list<int> outputs) {
        on_input_click(page(), view, input, false);
        for (int j : outputs)
            on_output_click(page(), view, j, false);
        // Throws away the drawing calls of the clicks, so a test sees only what the command itself
        // draws.
        view.take();
    }
    MatrixPageState& page() { return state.matrix_page; }
};

TEST_F(MatrixCommands, ApplySendsTheRouteTextAndThenRecordsWhatItSent) {
    auto device = switcher_on_network();
    edit(3, {1, 4, 8});
    // Gives the session a known row, so the test can tell outputs that were sent from those that
    // must keep their route.
    session().switcher.routes = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(page().m_eMatrixState, 1) << "picking the input started the edit";
    test::TraceCapture traces;

    EXPECT_TRUE(send_route_command(page(), session(), view));

    ASSERT_TRUE(log_reaches(1));
    ASSERT_EQ(simulator.log()->size(), 1u);
    // The text is the input, a V, the pending outputs in rising order with commas between them,
    // and a full stop.
    EXPECT_EQ(received(0), "3V1,4,8.");
    EXPECT_EQ(received(0).size(), 8u);
    // Over the network, as the selected record's session says.
    EXPECT_EQ(session().link(), LinkKind::Network);
    EXPECT_EQ(simulator.log()->entries()[0].link, sim::Link::network);
    EXPECT_EQ(device->matrix()->routes, (MatrixRow{3, 2, 3, 3, 5, 6, 7, 3}));
    // The applied row holds 0 for outputs that were not sent, while the session's routes below
    // keep their old values there: output 2 stays on input 2.
    EXPECT_EQ(page().m_matrix_applied, (MatrixRow{3, 0, 0, 3, 0, 0, 0, 3}));
    EXPECT_EQ(session().switcher.routes, (MatrixRow{3, 2, 3, 3, 5, 6, 7, 3}));
    EXPECT_EQ(page().m_matrix_pending, (MatrixRow{3, 0, 0, 3, 0, 0, 0, 3})) << "APPLY keeps them";
    // All eight status pictures are drawn again, including those whose route did not change.
    EXPECT_EQ(view.take(), (Calls{"status 1 = 3", "status 2 = 2", "status 3 = 3", "status 4 = 3",
                                  "status 5 = 5", "status 6 = 6", "status 7 = 7", "status 8 = 3"}));
    EXPECT_EQ(traces.lines(), (Calls{"m_eMatrixState = 1 \n", "nomoral  sendLen = 8 \n",
                                     "m_eState = 1 \n", "send data ok \n", "re draw  ok \n"}));
}

TEST_F(MatrixCommands, ApplyWithEveryOutputSendsEighteenBytesAndASecondApplyTheSameAgain) {
    switcher_on_network();
    // Clicked from 8 down to 1, yet the text lists 1 to 8: it follows the output numbers, not the
    // order of the clicks.
    edit(6, {8, 7, 6, 5, 4, 3, 2, 1});
    EXPECT_TRUE(send_route_command(page(), session(), view));
    EXPECT_TRUE(send_route_command(page(), session(), view));
    ASSERT_TRUE(log_reaches(2));
    EXPECT_EQ(received(0), "6V1,2,3,4,5,6,7,8.");
    // Two characters for 6V, eight digits, seven commas and the full stop make 18.
    EXPECT_EQ(received(0).size(), 18u);
    EXPECT_EQ(received(1), received(0));
}

TEST_F(MatrixCommands, AnOutputAppliedEarlierButNoLongerPendingIsLeftOut) {
    switcher_on_network();
    edit(2, {1, 3});
    ASSERT_TRUE(send_route_command(page(), session(), view));
    // A second click on output 1 takes it out of the pending row and leaves only output 3 for the
    // next text.
    on_output_click(page(), view, 1, false);
    ASSERT_TRUE(send_route_command(page(), session(), view));
    ASSERT_TRUE(log_reaches(2));
    EXPECT_EQ(received(1), "2V3.");
    // Output 1 keeps its 2 from the first APPLY. Sending adds to the applied row and does not
    // clear outputs left out this time.
    EXPECT_EQ(page().m_matrix_applied, (MatrixRow{2, 0, 2, 0, 0, 0, 0, 0}));
}

TEST_F(MatrixCommands, OneToAllRoutesTheInputEverywhereAndKeepsItSelected) {
    auto device = switcher_on_network();
    // Only output 2 is pending, which shows that ONE TO ALL does not depend on the pending
    // outputs.
    edit(3, {2});
    ASSERT_EQ(page().m_eMatrixState, 1) << "picking the input started the edit";
    test::TraceCapture traces;
    EXPECT_TRUE(send_one_to_all(page(), session(), view));
    ASSERT_TRUE(log_reaches(1));
    ASSERT_EQ(simulator.log()->size(), 1u);
    EXPECT_EQ(received(0), "3All.");
    EXPECT_EQ(received(0).size(), 5u);
    EXPECT_EQ(session().link(), LinkKind::Network);
    EXPECT_EQ(simulator.log()->entries()[0].link, sim::Link::network);
    EXPECT_EQ(device->matrix()->routes, (MatrixRow{3, 3, 3, 3, 3, 3, 3, 3}));
    EXPECT_EQ(page().m_matrix_applied, (MatrixRow{3, 3, 3, 3, 3, 3, 3, 3}));
    EXPECT_EQ(session().switcher.routes, (MatrixRow{3, 3, 3, 3, 3, 3, 3, 3}));
    // The pending row is left as the operator made it, although all eight outputs have just been
    // routed.
    EXPECT_EQ(page().m_matrix_pending, (MatrixRow{0, 3, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(page().m_matrix_input, 3);
    Calls status;
    for (int j = 1; j <= 8; ++j)
        status.push_back("status " + std::to_string(j) + " = 3");
    // The output pictures are all switched on first, then the status row is drawn.
    EXPECT_EQ(view.take(), joined({whole_row("output", true), status}));
    EXPECT_EQ(traces.lines(), (Calls{"m_eMatrixState = 1 \n", "all nomoral sendLen = 5  \n",
                                     "m_eState = 1 \n", "send data ok \n"}));
}

TEST_F(MatrixCommands, OneToOneNeedsNoInputAndEndsWithNoneSelected) {
    // Starting with every output on input 5 makes sure that the row 1 to 8 seen at the end comes
    // from the command.
    auto device = switcher_on_network(test::switcher_with({5, 5, 5, 5, 5, 5, 5, 5}));
    edit(4, {1});
    EXPECT_TRUE(send_one_to_one(page(), session(), view));
    ASSERT_TRUE(log_reaches(1));
    EXPECT_EQ(received(0), "All#.");
    EXPECT_EQ(device->matrix()->routes, (MatrixRow{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(page().m_matrix_input, 0);
    EXPECT_EQ(page().m_matrix_applied, (MatrixRow{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(session().switcher.routes, (MatrixRow{1, 2, 3, 4, 5, 6, 7, 8}));
    Calls status;
    for (int j = 1; j <= 8; ++j)
        status.push_back("status " + std::to_string(j) + " = " + std::to_string(j));
    // The picked input goes dark first, then the whole output row, and the status pictures come
    // last.
    EXPECT_EQ(view.take(), joined({{"input 4 off"}, whole_row("output", false), status}));

    EXPECT_TRUE(send_one_to_one(page(), session(), view)) << "again, with nothing selected";
    ASSERT_TRUE(log_reaches(2));
    EXPECT_EQ(received(1), "All#.");
}

TEST_F(MatrixCommands, OverTheSerialLineTheTextsGoOutAsTheyAre) {
    auto device = switcher_on_line();
    edit(3, {1, 4, 8});
    EXPECT_TRUE(send_route_command(page(), session(), view));
    EXPECT_TRUE(send_one_to_all(page(), session(), view));
    EXPECT_TRUE(send_one_to_one(page(), session(), view));
    // Sent back to back on one line, the three texts must still arrive as three separate entries.
    ASSERT_TRUE(log_reaches(3));
    EXPECT_EQ(received(0), "3V1,4,8.");
    EXPECT_EQ(received(1), "3All.");
    EXPECT_EQ(received(2), "All#.");
    EXPECT_EQ(simulator.log()->entries()[0].link, sim::Link::serial);
    // Each command overwrites the routes of the one before, so the row left is that of ONE TO ONE.
    EXPECT_EQ(session().switcher.routes, (MatrixRow{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(MatrixCommands, NothingPendingOrNoEditStartedSendsNothing) {
    switcher_on_network();
    test::TraceCapture traces;
    EXPECT_FALSE(send_route_command(page(), session(), view)) << "no input";
    EXPECT_FALSE(send_one_to_all(page(), session(), view)) << "no input";
    // Without an input both commands return before they trace anything. With an input but no edit
    // started, as below, they trace the state first and then refuse.
    EXPECT_TRUE(traces.lines().empty());
    EXPECT_TRUE(view.take().empty());
    EXPECT_EQ(page().m_matrix_applied, (MatrixRow{}));
    EXPECT_EQ(session().switcher.routes, (MatrixRow{}));

    page().m_matrix_input = 3;  // selected without an edit having started
    EXPECT_FALSE(send_route_command(page(), session(), view));
    EXPECT_FALSE(send_one_to_all(page(), session(), view));
    EXPECT_EQ(traces.lines(),
              (Calls{"m_eMatrixState = 0 \n", "m_eMatrixState = 0 \n", "click the null All\n"}));
    EXPECT_EQ(page().m_eMatrixState, 0);
    EXPECT_TRUE(view.take().empty());
    EXPECT_EQ(page().m_matrix_applied, (MatrixRow{}));
    EXPECT_EQ(session().switcher.routes, (MatrixRow{}));

    // This starts an edit with no outputs, so the state allows sending and only the empty pending
    // row stops APPLY.
    edit(5, {});
    EXPECT_FALSE(send_route_command(page(), session(), view)) << "nothing pending";
    EXPECT_TRUE(view.take().empty());
    EXPECT_EQ(page().m_matrix_applied, (MatrixRow{}));

    // The next text is the first one the switcher hears.
    ASSERT_TRUE(send_one_to_one(page(), session(), view));
    ASSERT_TRUE(log_reaches(1));
    EXPECT_EQ(simulator.log()->size(), 1u);
    EXPECT_EQ(received(0), "All#.");
}

// Where the text cannot be handed to a transport, no route is recorded and no
// picture changes, whichever command it was.
struct Unsent {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores only.
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and work only
    // on the state passed in.
    void (*arrange)(MainState&);
    const char* message;  // what the operator is shown, if anything
};

class UnsentCommand : public MatrixCommands, public testing::WithParamInterface<Unsent> {};

TEST_P(UnsentCommand, RecordsNothingAndChangesNoPicture) {
    switcher_on_network();
    edit(3, {1, 4, 8});
    // Applied after the edit, so the page holds a complete command and only the way to the device
    // is spoiled.
    GetParam().arrange(state);
    // The commands go to the selected device's session, as the page sends them;
    // a mode that names no link has none, and nothing is sent at all.
    DeviceSession* switcher = selected_session(state, sessions);
    // None of the three commands would leave this row: they would give 3,2,2,3,2,2,2,3, all 3, or
    // 1 to 8. Any recorded route would therefore show.
    const MatrixRow status_before = {2, 2, 2, 2, 2, 2, 2, 2};
    // A null session is the expected result for the unknown mode. The checks after this block
    // apply to that case as well.
    if (switcher != nullptr) {
        switcher->switcher.routes = status_before;
        EXPECT_FALSE(send_route_command(page(), *switcher, view));
        EXPECT_FALSE(send_one_to_all(page(), *switcher, view));
        EXPECT_FALSE(send_one_to_one(page(), *switcher, view));
        EXPECT_EQ(switcher->switcher.routes, status_before);
    }

    EXPECT_EQ(page().m_matrix_applied, (MatrixRow{}));
    // ONE TO ONE clears the input when it is sent, so the 3 still here shows that the refused one
    // stopped before that step.
    EXPECT_EQ(page().m_matrix_input, 3);
    EXPECT_EQ(page().m_matrix_pending, (MatrixRow{3, 0, 0, 3, 0, 0, 0, 3}));
    EXPECT_TRUE(view.take().empty());
    if (GetParam().message) {
        // One message for each of the three refused commands.
        ASSERT_EQ(messages.shown.size(), 3u);
        for (const auto& shown : messages.shown)
            EXPECT_EQ(shown.text, GetParam().message);
    } else {
        EXPECT_TRUE(messages.shown.empty());
    }
    EXPECT_FALSE(links.udp.is_open());
    EXPECT_EQ(simulator.log()->size(), 0u);
}

// Only the case without a selected device shows a message. The others refuse silently, including
// the multicast, broadcast and empty addresses, which cannot stand for a single switcher.
INSTANTIATE_TEST_SUITE_P(
    Links, UnsentCommand,
    testing::Values(
        Unsent{"serial_port_closed", [](MainState& s) { s.m_eState = kModeSerial; }, nullptr},
        Unsent{"no_device_selected", [](MainState& s) { s.m_device_index = -1; },
               "Please choose a device"},
        Unsent{"multicast_address",
               [](MainState& s) { s.m_device_list[0].set_address_text("224.1.1.1"); }, nullptr},
        Unsent{"limited_broadcast",
               [](MainState& s) { s.m_device_list[0].set_address_text("255.255.255.255"); },
               nullptr},
        Unsent{"no_address", [](MainState& s) { s.m_device_list[0].set_address_text(""); },
               nullptr},
        Unsent{"unknown_connection_mode", [](MainState& s) { s.m_eState = 2; }, nullptr}),
    [](const testing::TestParamInfo<Unsent>& info) { return std::string(info.param.name); });

TEST_F(MatrixCommands, TheButtonsHighlightFirstAndDoNothingWhileLocked) {
    switcher_on_network();
    test::TraceCapture traces;
    on_one_to_all_click(page(), session(), view);
    on_apply_click(page(), session(), view);
    EXPECT_TRUE(view.take().empty()) << "no input: ONE TO ALL and APPLY do nothing at all";
    EXPECT_TRUE(traces.lines().empty());
    EXPECT_EQ(page().m_function_btn_index, 0) << "no button was selected";

    edit(3, {});
    on_apply_click(page(), session(), view);
    // The highlight comes before the command is tried, so it stays on APPLY even when nothing
    // could be sent.
    EXPECT_EQ(view.take(), Calls{"function 3 on"}) << "highlighted though nothing was pending";
    EXPECT_EQ(page().m_function_btn_index, 3);

    on_lock_click(page(), view);
    view.take();
    on_one_to_all_click(page(), session(), view);
    // ONE TO ONE needs no input, so here the lock alone holds it back.
    on_one_to_one_click(page(), session(), view);
    on_apply_click(page(), session(), view);
    EXPECT_TRUE(view.take().empty());
    EXPECT_EQ(page().m_function_btn_index, 3);

    // The second click opens the lock again. Its drawing call is not taken out here, which is why
    // it comes first in the list checked below.
    on_lock_click(page(), view);
    on_one_to_all_click(page(), session(), view);
    ASSERT_TRUE(log_reaches(1));
    EXPECT_EQ(simulator.log()->size(), 1u);
    EXPECT_EQ(received(0), "3All.");
    const Calls calls = view.take();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "lock off");
    // The old button goes dark before the new one lights up, so two are never shown as selected
    // together.
    EXPECT_EQ(calls[1], "function 3 off");
    EXPECT_EQ(calls[2], "function 1 on");
    EXPECT_EQ(page().m_function_btn_index, 1);
    EXPECT_EQ(session().switcher.routes, (MatrixRow{3, 3, 3, 3, 3, 3, 3, 3}));
    EXPECT_TRUE(traces.contains(" send 1 2 all \n"));
}

}  // namespace
}  // namespace kv
