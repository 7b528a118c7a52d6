/*
 * Runs typed command bar lines against simulated devices and checks the bytes sent, the pictures
 * drawn and the state left behind. On the matrix, a line goes through the parser and
 * run_matrix_command on one board, while the same work is done by button presses on a twin board,
 * and the two must agree. The multiviewer tests compare the frames with fixed bytes and then look
 * at the program's record and at the simulated unit. Both fixtures use in-memory links, so no
 * hardware or real network is needed.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "command_bar/bar_parser.h"
#include "command_bar/bar_run.h"
#include "matrix/matrix_commands.h"
#include "matrix/matrix_rules.h"
#include "matrix_support.h"
#include "multiview/multiview_state.h"
#include "multiview_support.h"
#include "support/hex.h"
#include "support/memory_links.h"

namespace kv {
namespace {

using Result = BarOutcome::Result;
constexpr std::uint32_t kSwitcherAddress = 0x0A000005u;  // 10.0.0.5

BarCommand parsed(const std::string& line, const InputNames& names = {}) {
    const BarParse p = parse_bar_command(line, names);
    EXPECT_TRUE(p.command.has_value()) << line << ": " << p.refusal;
    return p.command.value_or(OneToOneCommand{});
}

// A switcher behind memory links, the matrix rules drawing into a recording view.
class Switchboard : public test::MemoryRig {
public:
    // Builds the same simulated switcher for either link. It has to be attached to the link and
    // also listed as a device of the matching kind, so that the session the presses and commands
    // work on leads to this switcher.
    explicit Switchboard(bool serial) {
        switcher = std::make_shared<sim::Device>(sim::MatrixDevice{});
        if (serial) {
            line.attach(switcher);
            list_serial_device(0x82);
        } else {
            network.attach(switcher, kSwitcherAddress);
            list_device("10.0.0.5", 0x82, 1);
        }
    }

    // The operator's presses: "in 3", "out 1", "apply", "all", "one", "lock".
    void press(const std::string& step) {
        std::istringstream words(step);
        std::string what;
        // Steps without a number, such as "apply", leave n at 0, and their branches do not use it.
        int n = 0;
        words >> what >> n;
        if (what == "in")
            on_input_click(page(), view, n, true);
        else if (what == "out")
            on_output_click(page(), view, n, true);
        else if (what == "apply")
            on_apply_click(page(), session(), view);
        else if (what == "all")
            on_one_to_all_click(page(), session(), view);
        else if (what == "one")
            on_one_to_one_click(page(), session(), view);
        else if (what == "lock")
            on_lock_click(page(), view);
        else
            ADD_FAILURE() << "no such press: " << step;
    }
    void press_all(const std::vector<std::string>& steps) {
        for (const auto& s : steps)
            press(s);
    }

    BarOutcome bar(const std::string& line) {
        // The names are read from the state at the time of the call, so a test may set them after
        // building the board.
        return run_matrix_command(page(), session(), state.m_input_names, view, true,
                                  parsed(line, state.m_input_names));
    }
    MatrixPageState& page() { return state.matrix_page; }
    MatrixRow& routes() { return session().switcher.routes; }

    // Every text the switcher was sent, in order.
    std::vector<std::string> texts() {
        // The serial line keeps one run of bytes without message borders, so whatever was written
        // comes back as a single text. The network keeps one entry for each datagram. With nothing
        // sent the list is empty on both, which lets a single expected value serve either link.
        std::vector<std::string> all;
        if (state.m_eState == kModeSerial) {
            if (!line.written.empty())
                all.emplace_back(line.written.begin(), line.written.end());
            return all;
        }
        for (const auto& s : network.sent)
            all.emplace_back(s.bytes.begin(), s.bytes.end());
        return all;
    }

    // Shared with the link, so a test can read the routes the device itself ended up with and not
    // just the program's record of them.
    std::shared_ptr<sim::Device> switcher;
    test::RecordingMatrixView view;
};

// One row of the comparison. The line and the presses must describe the same change from the same
// starting point, and sent holds the texts expected from both boards.
struct Equivalence {
    const char* name;
    std::vector<std::string> before;   // presses on both boards first
    const char* line;                  // what the bar runs on one board
    std::vector<std::string> presses;  // what the operator presses on the other
    std::vector<std::string> sent;     // the texts the command sends
};

class BarLikeButtons : public testing::TestWithParam<std::tuple<Equivalence, bool>> {};

// The bar and the buttons on two identical switchers: the same texts on the wire,
// the same picture changes in the same order, the same record and routes after.
TEST_P(BarLikeButtons, SendsTheButtonsBytesAndLeavesTheSamePictures) {
    // The second part of the parameter chooses the link: true for the serial line, false for the
    // network.
    const auto& [c, serial] = GetParam();
    Switchboard by_bar(serial);
    Switchboard by_buttons(serial);
    // Brings both boards to the same starting point, then drops the pictures and bytes this
    // produced. Without the clearing, the setup's own "apply" in AfterAnotherInput would be
    // counted as part of the command.
    for (Switchboard* b : {&by_bar, &by_buttons}) {
        b->press_all(c.before);
        b->view.take();
        b->line.written.clear();
        b->network.sent.clear();
    }

    const BarOutcome outcome = by_bar.bar(c.line);
    by_buttons.press_all(c.presses);

    EXPECT_EQ(outcome.result, Result::Done) << outcome.message;
    // Each board is held to the expected text instead of just to the other board, so the same
    // wrong bytes from both still fail.
    EXPECT_EQ(by_bar.texts(), c.sent);
    EXPECT_EQ(by_buttons.texts(), c.sent);
    EXPECT_EQ(by_bar.view.calls, by_buttons.view.calls);
    EXPECT_EQ(by_bar.page().m_matrix_input, by_buttons.page().m_matrix_input);
    EXPECT_EQ(by_bar.page().m_matrix_pending, by_buttons.page().m_matrix_pending);
    EXPECT_EQ(by_bar.page().m_matrix_applied, by_buttons.page().m_matrix_applied);
    EXPECT_EQ(by_bar.routes(), by_buttons.routes());
    EXPECT_EQ(by_bar.page().m_function_btn_index, by_buttons.page().m_function_btn_index);
    // The comparisons above look at the program's own state; this one asks the simulated devices
    // what they made of the texts.
    EXPECT_EQ(by_bar.switcher->matrix()->routes, by_buttons.switcher->matrix()->routes);
}

// Eight rows on two links give sixteen tests. In AfterAnotherInput, input 5 already feeds output
// 1, and "3 > 2" must send just "3V2." without taking that output along. ToAll starts with input 2
// picked and output 5 marked, and still sends "3All." for the input named in the line. Lock and
// Unlock press the same button, once from each state, and expect no text, because the lock is kept
// on the page.
INSTANTIATE_TEST_SUITE_P(
    Table, BarLikeButtons,
    testing::Combine(
        testing::Values(
            Equivalence{
                "Fresh", {}, "3>1,4,8", {"in 3", "out 1", "out 4", "out 8", "apply"}, {"3V1,4,8."}},
            // Input 3 already picked with 2 and 4 pending: 2 is unmarked, 1 and 8
            // marked, so exactly 1, 4 and 8 go out.
            Equivalence{"EditUnderWay",
                        {"in 3", "out 2", "out 4"},
                        "3>1,4,8",
                        {"in 3", "out 1", "out 2", "out 8", "apply"},
                        {"3V1,4,8."}},
            Equivalence{"AfterAnotherInput",
                        {"in 5", "out 1", "apply"},
                        "3 > 2",
                        {"in 3", "out 2", "apply"},
                        {"3V2."}},
            Equivalence{"EveryOutput",
                        {},
                        "6>1-8",
                        {"in 6", "out 1", "out 2", "out 3", "out 4", "out 5", "out 6", "out 7",
                         "out 8", "apply"},
                        {"6V1,2,3,4,5,6,7,8."}},
            Equivalence{"ToAll", {"in 2", "out 5"}, "3>all", {"in 3", "all"}, {"3All."}},
            Equivalence{"OneToOne", {"in 4", "out 4"}, "1:1", {"one"}, {"All#."}},
            Equivalence{"Lock", {"in 4"}, "lock", {"lock"}, {}},
            Equivalence{"Unlock", {"lock"}, "unlock", {"lock"}, {}}),
        testing::Bool()),
    [](const auto& info) {
        // The link is part of the name because googletest needs a distinct name for each case: the
        // row Fresh becomes FreshOnTheLine and FreshOnTheNetwork.
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "OnTheLine" : "OnTheNetwork");
    });

TEST(BarOnTheMatrix, WhileLockedRoutingIsRefusedAndNothingIsTouched) {
    Switchboard board(false);
    // Leaves a half-finished edit under the lock, input 2 picked with output 3 marked, so that a
    // refused command has something it could disturb.
    board.press_all({"in 2", "out 3", "lock"});
    board.view.take();
    // A copy, to compare with the page after the three refused commands.
    const MatrixRow pending = board.page().m_matrix_pending;

    for (const char* line : {"3>1,4,8", "3>all", "1:1"}) {
        const BarOutcome outcome = board.bar(line);
        EXPECT_EQ(outcome.result, Result::Refused) << line;
        EXPECT_EQ(outcome.message, "LOCK is on: nothing was sent");
    }
    EXPECT_TRUE(board.network.sent.empty());
    EXPECT_TRUE(board.view.calls.empty()) << "no picture changed";
    EXPECT_EQ(board.page().m_matrix_input, 2);
    EXPECT_EQ(board.page().m_matrix_pending, pending);

    // Unlike the button, which switches the lock over, the bar's words name the state wanted:
    // asking for the state already there is refused.
    EXPECT_EQ(board.bar("lock").result, Result::Refused) << "locked already";
    EXPECT_EQ(board.bar("unlock").result, Result::Done);
    // One entry proves two things: the unlock redrew the lock, and the refused "lock" before it
    // drew nothing.
    EXPECT_EQ(board.view.take(), std::vector<std::string>{"lock off"});
    EXPECT_EQ(board.bar("unlock").message, "The matrix page is not locked.");
}

TEST(BarOnTheMatrix, AClosedSerialPortSendsNothingAndSaysSo) {
    Switchboard by_bar(true);
    Switchboard by_buttons(true);
    // Closes the port on both boards after they are set up, so the devices stay listed and the
    // failure first shows when a command is sent.
    for (Switchboard* b : {&by_bar, &by_buttons})
        b->links.serial.port().close_port(0);

    const BarOutcome outcome = by_bar.bar("3>1,4");
    by_buttons.press_all({"in 3", "out 1", "out 4", "apply"});

    // NotSent differs from Refused: the command was allowed, but the link took no bytes. The
    // message therefore repeats what was to be done.
    EXPECT_EQ(outcome.result, Result::NotSent);
    EXPECT_EQ(outcome.message,
              "Not sent: Route input 3 to outputs 1, 4. The link to the device took nothing.");
    EXPECT_TRUE(by_bar.line.written.empty());
    // After a failed send the bar must leave the same pictures and routes as the buttons do, so
    // the page cannot show something different depending on how the command was given.
    EXPECT_EQ(by_bar.view.calls, by_buttons.view.calls);
    EXPECT_EQ(by_bar.routes(), by_buttons.routes());
}

TEST(BarOnTheMatrix, MessagesNameTheInputs) {
    Switchboard board(false);
    // Index 2 is input 3. The line uses the name in lower case, the message shows it as stored,
    // and the wire carries the number alone.
    board.state.m_input_names.names[2] = "CAM 3";
    const BarOutcome outcome = board.bar("cam 3>1,4,8");
    EXPECT_EQ(outcome.result, Result::Done);
    EXPECT_EQ(outcome.message, "Route CAM 3 (input 3) to outputs 1, 4, 8");
    EXPECT_EQ(board.texts(), std::vector<std::string>{"3V1,4,8."});
}

TEST(BarOnTheMatrix, MultiviewerCommandsAreRefusedOnTheMatrix) {
    Switchboard board(false);
    // The line itself parses, or parsed() would fail the test; the refusal comes from running it
    // on the wrong kind of page.
    const BarOutcome outcome = board.bar("layout 9");
    EXPECT_EQ(outcome.result, Result::Refused);
    EXPECT_EQ(outcome.message,
              "That is a multiviewer command, and a matrix switcher's page is open.");
    EXPECT_TRUE(board.network.sent.empty());
}

// A multiviewer behind the memory network, read back once as its layout page does.
class BarOnTheMultiviewer : public testing::Test, protected test::MemoryRig {
protected:
    // Gives the simulated unit and the program's record the same starting point, four windows. The
    // record has to be filled in before the page state is built from it, as the highlighted button
    // is taken from there.
    void SetUp() override {
        sim::MultiviewerDevice device;
        device.window_count = 4;
        unit = std::make_shared<sim::Device>(device);
        network.attach(unit, kSwitcherAddress);
        list_device("10.0.0.5", 0xA1, 1);
        known().window_count = 4;
        known().layout = 1;  // 4 windows
        page = layout_page_state_from_record(known());
    }

    BarOutcome bar(const std::string& line) {
        // The line is parsed without input names, which these commands do not use; the state's
        // names go to the run itself.
        return run_multiview_command(session(), state.multiview_page, state.m_input_names, screen,
                                     view, page, parsed(line));
    }
    MultiviewUnit& known() { return session().multiviewer; }
    // One string for each datagram, in the order sent, so the size of the list also tells how many
    // frames went out.
    std::vector<std::string> sent_hex() {
        std::vector<std::string> all;
        for (const auto& s : network.sent)
            all.push_back(test::to_hex(s.bytes));
        return all;
    }

    std::shared_ptr<sim::Device> unit;
    test::CountingScreen screen;
    test::RecordingLayoutView view;
    LayoutPageState page;
};

TEST_F(BarOnTheMultiviewer, LayoutGoesOutAsTheLayoutButtonsFrame) {
    EXPECT_EQ(page.highlighted, 2) << "the record's layout is the highlighted button";
    const BarOutcome outcome = bar("layout 9");
    EXPECT_EQ(outcome.result, Result::Done) << outcome.message;
    EXPECT_EQ(outcome.message, "Layout of 9 windows");
    EXPECT_EQ(sent_hex(), std::vector<std::string>{
                              "A5 6C 15 00 A1 01 01 00 00 00 00 00 00 00 00 00 33 09 05 02 AE"});
    // Checked on the unit as well as in the record below, so a frame the device did not act on
    // would be noticed.
    EXPECT_EQ(unit->multiviewer()->window_count, 9);
    EXPECT_EQ(page.highlighted, 5);
    // The old button goes off before the new one comes on. The comparison covers the order and
    // would also catch a redraw of some third button.
    EXPECT_EQ(view.take(), (std::vector<std::string>{"button 2 off", "button 5 on"}));
    EXPECT_EQ(view.enabled_windows(), 9);
    EXPECT_EQ(known().window_count, 9);
    EXPECT_GT(screen.repaints, 0);

    // Asking for the layout already shown gets a message and no second frame: the count stays at
    // 1.
    EXPECT_EQ(bar("layout 9").message, "The layout has 9 windows already.");
    EXPECT_EQ(network.sent.size(), 1u);
}

TEST_F(BarOnTheMultiviewer, TheUnitsLockRefusesALayoutAsItRefusesTheButtons) {
    // Set in the program's record alone; the simulated unit is not locked. The refusal therefore
    // has to come from the record, before a frame is sent.
    known().lock = 1;
    const BarOutcome outcome = bar("layout 16");
    EXPECT_EQ(outcome.result, Result::Refused);
    EXPECT_EQ(outcome.message, "The multiviewer is locked: its layout cannot change.");
    EXPECT_TRUE(network.sent.empty());
    EXPECT_TRUE(view.calls.empty());
    // Sources and labels are not locked on the page either.
    EXPECT_EQ(bar("win 1 sdi 2").result, Result::Done);
}

TEST_F(BarOnTheMultiviewer, ASourceGoesOnlyToAWindowTheLayoutShows) {
    EXPECT_EQ(bar("win 2 sdi 3").result, Result::Done);
    EXPECT_EQ(sent_hex(), std::vector<std::string>{
                              "A5 6C 16 00 A1 01 01 00 00 00 00 00 00 00 00 00 34 03 02 03 02 AE"});
    // Window 2 is index 1, both in the record and in the unit.
    EXPECT_EQ(known().windows[1].source, 3);
    EXPECT_EQ(unit->multiviewer()->window_source[1], 3);

    // The layout has four windows, so window 5 is the first one beyond it. The single frame
    // counted below is the one for window 2.
    const BarOutcome outcome = bar("win 5 sdi 3");
    EXPECT_EQ(outcome.result, Result::Refused);
    EXPECT_EQ(outcome.message, "WIN 5 is off in the current layout of 4 windows.");
    EXPECT_EQ(network.sent.size(), 1u);
}

TEST_F(BarOnTheMultiviewer, LabelsAndTheUmdSwitchGoOutAsThePageSendsThem) {
    EXPECT_EQ(bar("umd 16 CAM1").result, Result::Done);
    EXPECT_EQ(bar("umd off").result, Result::Done);
    const auto hex = sent_hex();
    // Stops here unless there are exactly two frames, since both are read by index below.
    ASSERT_EQ(hex.size(), 2u);
    // 36 bytes: 0x1E for window 16, the fixed bytes, "CAM1" in UTF-16LE.
    EXPECT_EQ(hex[0].substr(0, 16 * 3), "A5 6C 24 00 A1 01 01 00 00 00 00 00 00 00 00 00 ");
    // A byte takes three characters in the hex text, two digits and a blank, so this compares the
    // 17 bytes that follow the first 16. The last three of the 36 are not compared.
    EXPECT_EQ(hex[0].substr(16 * 3, 17 * 3), "1E 10 01 00 01 00 01 00 01 43 00 41 00 4D 00 31 00 ");
    EXPECT_EQ(hex[1], "A5 6C 15 00 A1 01 01 00 00 00 00 00 00 00 00 00 36 00 FF 01 AE");
    EXPECT_EQ(known().windows[15].umd_text, u"CAM1");
    EXPECT_EQ(unit->multiviewer()->umd_text[15], u"CAM1");
    // Off has to show in the page's state and in the unit, both as 0.
    EXPECT_EQ(state.multiview_page.m_preview_umd_on, 0);
    EXPECT_EQ(unit->multiviewer()->umd_enable, 0);
}

TEST_F(BarOnTheMultiviewer, MatrixCommandsAreRefusedOnTheMultiviewer) {
    const BarOutcome outcome = bar("3>1");
    EXPECT_EQ(outcome.result, Result::Refused);
    EXPECT_EQ(outcome.message, "That is a matrix command, and a multiviewer's page is open.");
    EXPECT_TRUE(network.sent.empty());
}

}  // namespace
}  // namespace kv
