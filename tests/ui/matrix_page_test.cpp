/*
 * Checks the matrix page from the operator's click to the switcher and back. A click on an input
 * key, output keys and a function button becomes a short text sent over loopback to a simulated
 * switcher, whose log and routes show what arrived, while the key pictures and the state record
 * show what the page made of it. Opening the page sends a route read-back, so on a listed device
 * log entry 0 is that request and the first command is entry 1. Tests that expect silence end with
 * a command that does send, and then count the entries.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QProgressBar>

#include "matrix/function_panel.h"
#include "matrix_page_support.h"
#include "protocol/discovery.h"
#include "protocol/matrix_texts.h"

namespace kv::ui {
namespace {

using test::digit_pictures;
using test::grey_row;
using test::lit_row;

// The helpers come in by protected inheritance, so the test bodies, which are derived classes, can
// call them directly. Each click or picture lookup goes through page(), which expects the
// read-back to have ended.
class MatrixPage : public testing::Test, protected test::MatrixPageFixture {
protected:
    // The page open on a switcher whose routes are 1..8, read back.
    void open_on_network() {
        // Only lists the switcher; it is choosing the device that opens the page and sends the
        // read-back.
        switcher_on_network();
        ASSERT_NE(choose_device(), nullptr);
        ASSERT_EQ(simulator.log()->size(), 1u) << "the route read-back";
    }
};

TEST_F(MatrixPage, AScanOpensThePageWithTheSwitchersRoutesInGreenOnTheStatusRow) {
    sim::MatrixDevice switcher;
    switcher.number = 5;
    // Position is the output and value the input feeding it: output 1 shows input 2, output 3
    // input 5. Input 2 appears twice, as one input may feed several outputs.
    switcher.routes = {2, 2, 5, 1, 8, 7, 3, 4};
    auto device = device_on_loopback(switcher);
    kv::test::TraceCapture traces;

    QTest::mouseClick(window().scan_button(), Qt::LeftButton);

    ASSERT_NE(page(), nullptr);
    // Only the status row takes the switcher's routes; the input and output rows keep their own
    // digits in grey, as nothing is being edited.
    EXPECT_EQ(row("status"), digit_pictures({2, 2, 5, 1, 8, 7, 3, 4}, true));
    EXPECT_EQ(row("input"), grey_row());
    EXPECT_EQ(row("output"), grey_row());
    EXPECT_EQ(picture("one_to_all_button"), 239);
    EXPECT_EQ(picture("one_to_one_button"), 241);
    EXPECT_EQ(picture("apply_button"), 243);
    EXPECT_EQ(picture("lock_button"), 231);
    // 0 means that no input is selected; inputs count from 1.
    EXPECT_EQ(state.matrix_page.m_matrix_input, 0);
    EXPECT_EQ(session().switcher.routes, (MatrixRow{2, 2, 5, 1, 8, 7, 3, 4}));
    EXPECT_EQ(page()->panel_index(), 1);
    EXPECT_TRUE(traces.contains("read matrix \n"));
    EXPECT_FALSE(window().busy_bar()->isVisible());
    // The discovery, then the read-back: fixed at 0x82 / 0x01 although the
    // switcher is number 5.
    ASSERT_EQ(simulator.log()->size(), 2u);
    EXPECT_EQ(simulator.log()->entries()[0].bytes, build_discovery_request(1));
    EXPECT_EQ(simulator.log()->entries()[1].bytes, route_read_back_frame(kModeNetwork));
}

TEST_F(MatrixPage, ApplySendsTheRouteTextAndShowsTheInputOnTheStatusKeys) {
    auto device = switcher_on_network();
    ASSERT_NE(choose_device(), nullptr);
    ASSERT_EQ(row("status"), digit_pictures({1, 2, 3, 4, 5, 6, 7, 8}, true));

    click_key("input", 3);
    // Outputs are added to the edit one at a time, and nothing is sent before APPLY.
    for (int j : {1, 4, 8})
        click_key("output", j);
    EXPECT_EQ(picture("input_key_3"), 218);
    EXPECT_EQ(row("output"), lit_row({1, 4, 8}));
    click("apply_button");

    ASSERT_TRUE(log_reaches(2));
    // Input, V, then the outputs separated by commas and closed by a full stop.
    EXPECT_EQ(received(1), "3V1,4,8.");
    // Outputs 1, 4 and 8 change to 3. Output 3 also reads 3, but that is its own starting route,
    // and the remaining outputs are untouched.
    EXPECT_EQ(device->matrix()->routes, (MatrixRow{3, 2, 3, 3, 5, 6, 7, 3}));
    EXPECT_EQ(row("status"), digit_pictures({3, 2, 3, 3, 5, 6, 7, 3}, true));
    // The applied outputs and the input stay lit, so the edit can be continued from here.
    EXPECT_EQ(row("output"), lit_row({1, 4, 8}));
    EXPECT_EQ(picture("input_key_3"), 218);
    EXPECT_EQ(picture("apply_button"), 244);

    // The next routing click greys the function buttons again.
    click_key("output", 2);
    EXPECT_EQ(picture("apply_button"), 243);
    EXPECT_EQ(row("output"), lit_row({1, 2, 4, 8}));
}

TEST_F(MatrixPage, AllEightOutputsGiveTheEighteenByteText) {
    open_on_network();
    click_key("input", 6);
    // Clicked from 8 down to 1, yet the text lists the outputs in rising order: the order of
    // clicks does not matter.
    for (int j = 8; j >= 1; --j)
        click_key("output", j);
    click("apply_button");
    ASSERT_TRUE(log_reaches(2));
    // One input digit, V, eight output digits, seven commas and a full stop make 18 bytes.
    EXPECT_EQ(received(1), "6V1,2,3,4,5,6,7,8.");
    EXPECT_EQ(row("status"), digit_pictures({6, 6, 6, 6, 6, 6, 6, 6}, true));
}

TEST_F(MatrixPage, ApplyWithNothingPendingHighlightsApplyAndSendsNothing) {
    open_on_network();
    click_key("input", 3);
    click_key("output", 2);
    // The second click takes output 2 out again, which leaves an input selected with no output
    // pending.
    click_key("output", 2);
    const auto before = all_pictures();
    click("apply_button");
    EXPECT_EQ(picture("apply_button"), 244);
    auto after = all_pictures();
    // Puts APPLY's old picture back into the copy, so that the map comparison covers every other
    // button at once.
    after["apply_button"] = before.at("apply_button");
    EXPECT_EQ(after, before) << "only APPLY changed";
    // APPLY without an input does nothing at all.
    click("one_to_one_button");
    ASSERT_TRUE(log_reaches(2));
    click("apply_button");
    EXPECT_EQ(picture("apply_button"), 243);
    // The ONE TO ONE text is the only one after the read-back.
    click("one_to_one_button");
    ASSERT_TRUE(log_reaches(3));
    // The read-back and two ONE TO ONE texts make three; a text from either APPLY would have
    // raised the count.
    EXPECT_EQ(simulator.log()->size(), 3u);
    EXPECT_EQ(received(1), "All#.");
    EXPECT_EQ(received(2), "All#.");
}

TEST_F(MatrixPage, OneToAllRoutesTheInputToEveryOutputAndKeepsItSelected) {
    auto device = switcher_on_network();
    ASSERT_NE(choose_device(), nullptr);
    click_key("input", 3);
    click("one_to_all_button");
    ASSERT_TRUE(log_reaches(2));
    EXPECT_EQ(received(1), "3All.");
    EXPECT_EQ(device->matrix()->routes, (MatrixRow{3, 3, 3, 3, 3, 3, 3, 3}));
    // No output key was clicked; ONE TO ALL lights the whole row itself.
    EXPECT_EQ(row("output"), lit_row({1, 2, 3, 4, 5, 6, 7, 8})) << "every output green";
    // 218 is the green 3, so all eight status keys show the input that was sent.
    EXPECT_EQ(row("status"), std::vector<int>(8, 218));
    EXPECT_EQ(picture("input_key_3"), 218);
    EXPECT_EQ(picture("one_to_all_button"), 240);
    EXPECT_EQ(state.matrix_page.m_matrix_input, 3);
}

TEST_F(MatrixPage, OneToOneNeedsNoInputAndLeavesNothingHighlighted) {
    sim::MatrixDevice switcher;
    // Starts with every output on input 4, so that the reset to 1..8 is visible both on the
    // switcher and on the status row.
    switcher.routes = {4, 4, 4, 4, 4, 4, 4, 4};
    auto device = switcher_on_network(switcher);
    ASSERT_NE(choose_device(), nullptr);
    click("one_to_one_button");
    ASSERT_TRUE(log_reaches(2));
    EXPECT_EQ(received(1), "All#.");
    EXPECT_EQ(device->matrix()->routes, (MatrixRow{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(row("status"), digit_pictures({1, 2, 3, 4, 5, 6, 7, 8}, true));
    EXPECT_EQ(row("input"), grey_row());
    EXPECT_EQ(row("output"), grey_row());
    EXPECT_EQ(picture("one_to_one_button"), 242);

    // With an edit under way, it ends the edit.
    click_key("input", 5);
    click_key("output", 2);
    // The pending route from input 5 to output 2 is dropped, not sent first: the next text is
    // entry 2, and the selection returns to 0.
    click("one_to_one_button");
    ASSERT_TRUE(log_reaches(3));
    EXPECT_EQ(row("input"), grey_row());
    EXPECT_EQ(row("output"), grey_row());
    EXPECT_EQ(state.matrix_page.m_matrix_input, 0);
}

TEST_F(MatrixPage, LockFreezesThePageUntilItIsPressedAgain) {
    open_on_network();
    click_key("input", 2);
    click_key("output", 3);
    click("apply_button");
    ASSERT_TRUE(log_reaches(2));
    // Taken after an APPLY, so the page has a selected input, lit outputs and a highlighted button
    // that a click during the lock could disturb.
    const auto before = all_pictures();
    const MatrixRow applied = state.matrix_page.m_matrix_applied;

    click("lock_button");
    EXPECT_EQ(picture("lock_button"), 232);
    // Clicks every input and output key, including the selected input 2 and the lit output 3,
    // where a click would otherwise change the edit.
    for (int k = 1; k <= 8; ++k) {
        click_key("input", k);
        click_key("output", k);
    }
    for (const char* name : {"one_to_all_button", "one_to_one_button", "apply_button"}) {
        click(name);
    }
    auto during = all_pictures();
    EXPECT_EQ(during["lock_button"], 232);
    during["lock_button"] = before.at("lock_button");
    EXPECT_EQ(during, before) << "no picture changed but LOCK's";
    EXPECT_EQ(state.matrix_page.m_matrix_input, 2);
    EXPECT_EQ(state.matrix_page.m_matrix_applied, applied);

    click("lock_button");
    EXPECT_EQ(picture("lock_button"), 231);
    EXPECT_EQ(state.matrix_page.m_matrix_lock, 0);
    // A command that does send, used as a marker: read-back, APPLY and this one make three, so any
    // text sent while locked would show up as a fourth.
    click("one_to_one_button");
    ASSERT_TRUE(log_reaches(3));
    EXPECT_EQ(simulator.log()->size(), 3u) << "nothing was sent while locked";
    EXPECT_EQ(received(2), "All#.");
}

TEST_F(MatrixPage, WithoutAUsableDeviceNothingIsRecordedAndTheOperatorIsAsked) {
    open_on_network();
    // Taken while the device is still chosen. session() follows the device index, and with -1 it
    // gives a different session, whose routes are all 0.
    DeviceSession& switcher = session();
    click_key("input", 3);
    click_key("output", 1);
    state.m_device_index = -1;
    click("apply_button");
    click("one_to_all_button");
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, "Please choose a device");
    EXPECT_EQ(messages.shown[1].text, "Please choose a device");
    // The button is highlighted although the command was refused, while the status row, the lit
    // outputs and the applied routes stay as they were.
    EXPECT_EQ(picture("one_to_all_button"), 240);
    EXPECT_EQ(row("status"), digit_pictures({1, 2, 3, 4, 5, 6, 7, 8}, true));
    EXPECT_EQ(row("output"), lit_row({1}));
    EXPECT_EQ(state.matrix_page.m_matrix_applied, (MatrixRow{}));
    EXPECT_EQ(switcher.switcher.routes, (MatrixRow{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(session().switcher.routes, (MatrixRow{})) << "nor on the session of no device";

    // An address no command may go to: refused without a message.
    state.m_device_index = 0;
    state.m_device_list[0].set_address_text("255.255.255.255");
    messages.shown.clear();
    click("one_to_one_button");
    EXPECT_TRUE(messages.shown.empty());
    // A ONE TO ONE that goes through greys the input row; input 3 still being green shows that the
    // refusal left the edit alone.
    EXPECT_EQ(picture("input_key_3"), 218);
    EXPECT_EQ(state.matrix_page.m_matrix_applied, (MatrixRow{}));
    EXPECT_EQ(simulator.log()->size(), 1u);
}

TEST_F(MatrixPage, StatusKeysReactToNoClickAndEnterOrEscapeLeaveThePageOpen) {
    open_on_network();
    const auto before = all_pictures();
    for (int k = 1; k <= 8; ++k)
        click_key("status", k);
    EXPECT_EQ(all_pictures(), before);
    EXPECT_EQ(state.matrix_page.m_matrix_input, 0);

    // QPointer turns null when the page is deleted, so it reveals a page that was closed even if
    // another had taken its place.
    QPointer<CClass_matrix_control> open_page = page();
    for (const QString name : {"input_key_1", "apply_button"}) {
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            kv::test::TraceCapture traces;
            // The focus is on a button that would act if Enter counted as a click: an input key
            // first, then APPLY.
            button(name)->setFocus();
            QTest::keyClick(button(name), key);
            // Exactly one trace line for each key press, compared with its spelling and spaces as
            // they are.
            EXPECT_EQ(traces.lines(), std::vector<std::string>{" mian  esc  \n"})
                << name.toStdString();
            EXPECT_EQ(page(), open_page.data()) << name.toStdString();
            EXPECT_EQ(all_pictures(), before) << name.toStdString();
            EXPECT_EQ(state.matrix_page.m_matrix_input, 0) << name.toStdString();
        }
    }
    EXPECT_FALSE(open_page.isNull());
    EXPECT_TRUE(open_page->isVisible());
    EXPECT_EQ(all_pictures(), before);

    // The next text the switcher hears is that of a click: the keys sent nothing.
    click("one_to_one_button");
    ASSERT_TRUE(log_reaches(2));
    EXPECT_EQ(simulator.log()->size(), 2u);
    EXPECT_EQ(received(1), "All#.");
}

TEST_F(MatrixPage, ANewPageKeepsTheRoutesButStartsUnlockedWithNothingSelected) {
    open_on_network();
    click_key("input", 4);
    click_key("output", 6);
    click("apply_button");
    ASSERT_TRUE(log_reaches(2));
    click("lock_button");
    // Remembers the first page so that its deletion can be checked after the device is chosen
    // again.
    QPointer<CClass_matrix_control> first = page();

    ASSERT_NE(choose_device(), nullptr);
    // The third entry is the new page's own read-back, after the first read-back and the APPLY
    // text.
    ASSERT_TRUE(log_reaches(3));
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(state.matrix_page.m_matrix_lock, 0);
    EXPECT_EQ(picture("lock_button"), 231);
    EXPECT_EQ(state.matrix_page.m_matrix_input, 0);
    EXPECT_EQ(row("input"), grey_row());
    EXPECT_EQ(row("output"), grey_row());
    EXPECT_EQ(picture("apply_button"), 243) << "all function buttons start grey";
    EXPECT_EQ(state.matrix_page.m_function_btn_index, 3) << "but the last one used is remembered";
    EXPECT_EQ(state.matrix_page.m_eMatrixState, 1);
    // The sixth place holds 4, meaning that output 6 was last applied to input 4. This record is
    // kept in the state, so it survives the page, unlike the selection and the lock.
    EXPECT_EQ(state.matrix_page.m_matrix_applied, (MatrixRow{0, 0, 0, 0, 0, 4, 0, 0}));
    EXPECT_EQ(state.matrix_page.m_matrix_pending, (MatrixRow{0, 0, 0, 0, 0, 4, 0, 0}));
    // Output 6 shows 4 because the new read-back reports the route set by the first page.
    EXPECT_EQ(row("status"), digit_pictures({1, 2, 3, 4, 5, 4, 7, 8}, true));

    // Picking the input of the last edit again starts a new one.
    click_key("input", 4);
    // Selecting an input empties the pending row, even when it is the input of the last edit; the
    // applied row is what lights output 6 below.
    EXPECT_EQ(state.matrix_page.m_matrix_pending, (MatrixRow{}));
    EXPECT_EQ(row("output"), lit_row({6})) << "applied to input 4 before";
    click("one_to_all_button");
    EXPECT_EQ(picture("one_to_all_button"), 240);
    EXPECT_EQ(picture("apply_button"), 243);
}

// One damaged or unusual reply to the read-back, with the status row it should leave behind.
struct BadReadBack {
    const char* name;
    sim::MatrixDevice switcher;
    sim::Faults faults;
    std::vector<int> status;  // pictures of the status row afterwards
};

// Faults with a single byte of the reply altered, counted from 0; everything else keeps its
// default.
sim::Faults flip(std::size_t at) {
    sim::Faults f;
    f.flip_byte = at;
    return f;
}

// Faults that make the reply arrive in pieces of the given size.
sim::Faults pieces(std::size_t size) {
    sim::Faults f;
    f.chunk_size = size;
    return f;
}

// A default switcher with the given routes, which need not be valid: the cases below also use 0, 9
// and 255.
sim::MatrixDevice routed(std::array<std::uint8_t, 8> routes) {
    sim::MatrixDevice d;
    d.routes = routes;
    return d;
}

class MatrixPageReadBack : public MatrixPage, public testing::WithParamInterface<BadReadBack> {};

TEST_P(MatrixPageReadBack, KeysKeepTheirPicturesWhereTheReplyGivesNoRoute) {
    auto device = switcher_on_network(GetParam().switcher);
    // The faults must be in place before the device is chosen, because choosing it triggers the
    // read-back they are meant to spoil.
    device->set_faults(GetParam().faults);
    ASSERT_NE(choose_device(), nullptr);
    EXPECT_EQ(row("status"), GetParam().status);
}

// A reply refused as a whole leaves the row grey; a bad single route leaves only its own key. With
// byte 19 altered, key 2 keeps its grey 215 while the others show the green 5, 222. Of the routes
// 0, 9, 3, 255, 2, 2, 2, 2, keys 1, 2 and 4 keep 213, 215 and 219, key 3 shows 218 and the rest
// 216. The names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Replies, MatrixPageReadBack,
    testing::Values(BadReadBack{"another_command_at_byte_16", routed({5, 5, 5, 5, 5, 5, 5, 5}),
                                flip(16), grey_row()},
                    BadReadBack{"in_short_datagrams", routed({5, 5, 5, 5, 5, 5, 5, 5}), pieces(20),
                                grey_row()},
                    BadReadBack{"a_corrupt_route",
                                routed({5, 5, 5, 5, 5, 5, 5, 5}),
                                flip(19),
                                {222, 215, 222, 222, 222, 222, 222, 222}},
                    BadReadBack{"values_outside_1_to_8",
                                routed({0, 9, 3, 255, 2, 2, 2, 2}),
                                sim::Faults{},
                                {213, 215, 218, 219, 216, 216, 216, 216}}),
    [](const testing::TestParamInfo<BadReadBack>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::ui
