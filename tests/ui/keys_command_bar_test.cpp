/*
 * Drives the command bar on a matrix switcher's page against a simulated switcher and checks what
 * is sent, shown and remembered. A Desk brings up the switcher, opens its page and waits for the
 * route read-back, which takes entry 0 of the simulator's log, so the texts a test causes start at
 * index 1. Two table-driven suites compare a typed line with the equivalent clicks and check the
 * refusals. The plain tests cover the lock, focus, history, hints, a closed port, a window without
 * a device and the menu item.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCompleter>
#include <QMenu>
#include <memory>

#include "keys_support.h"
#include "matrix_page_support.h"
#include "protocol/matrix_texts.h"

namespace kv::ui {
namespace {

using Message = CommandBar::Message;

// One switcher and the panel's window with its page open, over the network or
// the serial line.
class Desk : public test::MatrixPageFixture {
public:
    // The switcher has to be up before choose_device() opens its page, and the log must hold the
    // read-back before a test takes a count from it. The checks are EXPECT because ASSERT returns
    // from the function, which googletest does not allow in a constructor.
    explicit Desk(bool serial, sim::MatrixDevice device = {}) {
        if (serial) {
            switcher = switcher_on_line(device, /*open_port=*/true);
            // On the serial line the device list is filled by hand: type, source and a count of
            // one in the state, and one matching entry in the list for choose_device() to pick.
            state.m_serial_device_type = 0x82;
            state.m_device_list_source = DeviceListSource::Serial;
            state.m_found_count = 1;
            device_list()->addItem("MATRIX");
        } else {
            switcher = switcher_on_network(device);
        }
        EXPECT_NE(choose_device(), nullptr);
        EXPECT_TRUE(log_reaches(1)) << "the route read-back";
        test::bring_to_front(window());
    }

    // The order of the names matters to a route: the input key comes first, then the outputs, then
    // apply_button.
    void click_all(const std::vector<std::string>& names) {
        for (const auto& name : names)
            click(QString::fromStdString(name));
    }

    // The texts the switcher received after the route read-back.
    std::vector<std::string> texts() {
        std::vector<std::string> all;
        // Starts at 1 to leave out the read-back, so position i of the result is entry i + 1 of
        // the log.
        for (std::size_t i = 1; i < simulator.log()->size(); ++i)
            all.push_back(received(i));
        return all;
    }

    CommandBar* bar() { return test::bar_of(window()); }

    // Members are built after the base fixture and before the constructor's body, so the folder is
    // there by the time the page is opened.
    test::ConfigFolder config;
    // Kept so that a test can read the routes inside the switcher itself, apart from what the
    // panel believes them to be.
    std::shared_ptr<sim::Device> switcher;
};

struct SameAsButtons {
    const char* name;
    std::vector<std::string> before;  // clicks on both desks first
    std::size_t before_sent;          // the texts those clicks send
    const char* line;                 // typed into the bar on one desk
    std::vector<std::string> clicks;  // clicked on the other
    std::vector<std::string> sent;
};

// The bool picks the link, true for the serial line, so each row runs once over either link.
class CommandBarOnTheMatrix : public testing::TestWithParam<std::tuple<SameAsButtons, bool>> {};

// Two identical desks: one operator clicks, the other types. The switcher
// receives the same bytes and every key and panel button shows the same picture.
TEST_P(CommandBarOnTheMatrix, SendsTheButtonsBytesAndShowsTheirPictures) {
    // Named one by one: a lambda may not capture a structured binding in clang 14.
    const auto& c = std::get<0>(GetParam());
    const bool serial = std::get<1>(GetParam());
    struct Seen {
        std::vector<std::string> texts;
        std::map<QString, int> pictures;
        MatrixRow pending, applied, status, routes;
        std::uint8_t input;
    };
    auto run = [&](bool by_bar) {
        // A new desk for each call, gone when the call returns, so nothing from the clicked run
        // reaches the typed one. What is compared later is therefore copied into Seen.
        Desk desk(serial);
        desk.click_all(c.before);
        // The switcher logs on its own thread: what the first clicks sent is
        // counted before the command's own texts are looked for.
        EXPECT_TRUE(desk.log_reaches(1 + c.before_sent));
        // Counts the read-back and the texts of the first clicks, which makes it the log index of
        // the first text the command itself sends.
        const std::size_t from = desk.simulator.log()->size();
        if (by_bar) {
            test::run_line(desk.window(), c.line);
            EXPECT_EQ(desk.bar()->message_kind(), Message::Done)
                << desk.bar()->message()->text().toStdString();
        } else {
            desk.click_all(c.clicks);
        }
        // For Lock nothing is to be sent, and this asks for no more than the log already holds.
        EXPECT_TRUE(desk.log_reaches(from + c.sent.size()));
        Seen seen{};
        auto all = desk.texts();
        // texts() has dropped the read-back already, hence from - 1. In Range two entries precede
        // the command, so from is 2, and skipping one text leaves 2V3,4. alone.
        seen.texts.assign(all.begin() + static_cast<std::ptrdiff_t>(from - 1), all.end());
        seen.pictures = desk.all_pictures();
        seen.pending = desk.state.matrix_page.m_matrix_pending;
        seen.applied = desk.state.matrix_page.m_matrix_applied;
        seen.status = desk.session().switcher.routes;
        seen.routes = desk.switcher->matrix()->routes;
        seen.input = desk.state.matrix_page.m_matrix_input;
        return seen;
    };
    const Seen clicked = run(false);
    const Seen typed = run(true);
    // Both runs are held to the texts in the table and not merely to each other. The pictures and
    // routes below have no expected value of their own and are compared between the runs.
    EXPECT_EQ(clicked.texts, c.sent);
    EXPECT_EQ(typed.texts, c.sent);
    EXPECT_EQ(typed.pictures, clicked.pictures);
    EXPECT_EQ(typed.pending, clicked.pending);
    EXPECT_EQ(typed.applied, clicked.applied);
    EXPECT_EQ(typed.status, clicked.status);
    EXPECT_EQ(typed.routes, clicked.routes);
    EXPECT_EQ(typed.input, clicked.input);
}

// RouteOverAnEdit starts with outputs 2 and 4 pending for input 3. Clicking 2 again takes it out,
// and 1 and 8 join 4, which gives 1,4,8. The typed 3>8,1,4 has to replace the pending outputs, not
// add to them, and still send them in ascending order.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandBarOnTheMatrix,
    testing::Combine(
        testing::Values(
            SameAsButtons{
                "Route",
                {},
                0,
                "3>1,4,8",
                {"input_key_3", "output_key_1", "output_key_4", "output_key_8", "apply_button"},
                {"3V1,4,8."}},
            SameAsButtons{"RouteOverAnEdit",
                          {"input_key_3", "output_key_2", "output_key_4"},
                          0,
                          "3>8,1,4",
                          {"output_key_2", "output_key_1", "output_key_8", "apply_button"},
                          {"3V1,4,8."}},
            SameAsButtons{"Range",
                          {"input_key_6", "one_to_all_button"},
                          1,
                          "2>3-4",
                          {"input_key_2", "output_key_3", "output_key_4", "apply_button"},
                          {"2V3,4."}},
            SameAsButtons{"ToAll", {}, 0, "5>all", {"input_key_5", "one_to_all_button"}, {"5All."}},
            SameAsButtons{"OneToOne",
                          {"input_key_4", "output_key_2"},
                          0,
                          "1:1",
                          {"one_to_one_button"},
                          {"All#."}},
            SameAsButtons{"Lock", {"input_key_4"}, 0, "lock", {"lock_button"}, {}}),
        testing::Bool()),
    [](const auto& info) {
        // googletest needs unique names made of letters, digits and underscores. Adding the link
        // keeps the two runs of a row apart, as in RouteOnTheLine and RouteOnTheNetwork.
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "OnTheLine" : "OnTheNetwork");
    });

// The message is matched in full, so a change of wording in the program has to be made here too.
struct Refusal {
    const char* line;
    const char* message;
};

class CommandBarRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(CommandBarRefuses, ABadLineInlineAndSendsNothing) {
    Desk desk(false);
    // An edit is left pending, input 2 with output 5, so that a refused line which touched the
    // page would change a picture or the chosen input.
    desk.click_all({"input_key_2", "output_key_5"});
    const auto pictures = desk.all_pictures();
    const std::size_t sent = desk.simulator.log()->size();

    test::run_line(desk.window(), GetParam().line);

    CommandBar* bar = desk.bar();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->message()->isVisible());
    EXPECT_EQ(bar->message_kind(), Message::Refused);
    EXPECT_EQ(bar->message()->text().toStdString(), GetParam().message);
    EXPECT_EQ(bar->field()->text(), GetParam().line) << "kept to be put right";
    // A late datagram would show up here: give the switcher a moment to log one.
    EXPECT_FALSE(desk.simulator.log()->wait_for_size(sent + 1, std::chrono::milliseconds(200)));
    EXPECT_EQ(desk.all_pictures(), pictures);
    // Still 2 for a line such as 3>0, whose input exists and whose output does not: a line is
    // taken whole or not at all.
    EXPECT_EQ(desk.state.matrix_page.m_matrix_input, 2);
}

// The numbers lie just outside the range at either end, input 9 and output 0 where 1 to 8 exist.
// The other rows are an unfinished route, an unknown word and a command for the other kind of
// device.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandBarRefuses,
    testing::Values(Refusal{"9>1", "There is no input 9: inputs are 1 to 8."},
                    Refusal{"3>0", "There is no output 0: outputs are 1 to 8."},
                    Refusal{"3>", "Name the outputs after the >: 3>1,4,8 or 3>all."},
                    Refusal{"route 3",
                            "Unknown command \"route\". Try 3>1,4,8, 3>all, 1:1, lock, "
                            "unlock, layout 9, win 2 sdi 3, umd 16 CAM1 or umd on."},
                    Refusal{"layout 9",
                            "That is a multiviewer command, and a matrix switcher's page is "
                            "open."}));

TEST(CommandBar, WhileLockedRoutingIsRefusedLikeTheButtons) {
    Desk desk(false);
    desk.click_all({"input_key_2", "lock_button"});
    const auto pictures = desk.all_pictures();
    const std::size_t sent = desk.simulator.log()->size();

    test::run_line(desk.window(), "3>1");
    EXPECT_EQ(desk.bar()->message_kind(), Message::Refused);
    EXPECT_EQ(desk.bar()->message()->text(), "LOCK is on: nothing was sent");
    EXPECT_EQ(desk.all_pictures(), pictures);

    test::run_line(desk.window(), "unlock");
    EXPECT_EQ(desk.picture("lock_button"), 231);
    test::run_line(desk.window(), "3>1");
    // Log indexes start at 0, so the first text after the count was taken is at index sent.
    // Finding the route there also shows that unlock put no text of its own ahead of it.
    ASSERT_TRUE(desk.log_reaches(sent + 1));
    EXPECT_EQ(desk.received(sent), "3V1.");
}

TEST(CommandBar, EscClosesItAndGivesTheFocusBack) {
    Desk desk(false);
    BitmapButton* key = desk.button("input_key_4");
    // The key gets the focus before the bar opens, so there is a definite widget for Esc to give
    // it back to.
    key->setFocus();
    test::press_ctrl_k(desk.window());
    CommandBar* bar = desk.bar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->field()->hasFocus());
    EXPECT_GE(bar->geometry().top(), desk.page()->geometry().top()) << "over the page";
    QTest::keyClicks(bar->field(), "3>1");

    // The line in the field is complete and would run on Enter. Esc must close the bar without
    // running it, which the log size below confirms.
    QTest::keyClick(bar->field(), Qt::Key_Escape);

    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(key->hasFocus());
    EXPECT_EQ(desk.simulator.log()->size(), 1u) << "nothing but the read-back";
    EXPECT_TRUE(desk.window().isVisible()) << "Esc did not reach the window";
}

TEST(CommandBar, UpAndDownWalkTheLinesRun) {
    Desk desk(false);
    for (const char* line : {"3>1", "4>all", "nonsense", "1:1"})
        test::run_line(desk.window(), line);
    // Three of the four lines are valid, which with the read-back makes 4 entries.
    ASSERT_TRUE(desk.log_reaches(4));
    CommandBar* bar = desk.bar();
    EXPECT_EQ(bar->history(), (QStringList{"3>1", "4>all", "1:1"})) << "refused lines are not kept";
    QLineEdit* field = bar->field();
    field->clear();
    // A draft that has not been run. It must come back once Down goes past the newest line.
    QTest::keyClicks(field, "5>");

    // Up goes from the newest line to the oldest and stays on 3>1 when pressed again. Down goes
    // back the same way and stays on the draft.
    const struct {
        Qt::Key key;
        const char* shows;
    } walk[] = {{Qt::Key_Up, "1:1"},  {Qt::Key_Up, "4>all"},   {Qt::Key_Up, "3>1"},
                {Qt::Key_Up, "3>1"},  {Qt::Key_Down, "4>all"}, {Qt::Key_Down, "1:1"},
                {Qt::Key_Down, "5>"}, {Qt::Key_Down, "5>"}};
    for (const auto& step : walk) {
        QTest::keyClick(field, step.key);
        EXPECT_EQ(field->text(), step.shows);
    }
    // A line brought back runs again as it stands.
    QTest::keyClick(field, Qt::Key_Up);
    // Two steps up from the draft pass 1:1 and stop on 4>all. Running it adds the fifth log entry,
    // at index 4.
    QTest::keyClick(field, Qt::Key_Up);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(desk.log_reaches(5));
    EXPECT_EQ(desk.received(4), "4All.");
}

TEST(CommandBar, TheLineShowsWhatEnterWillDoBeforeItRuns) {
    Desk desk(false);
    test::press_ctrl_k(desk.window());
    CommandBar* bar = desk.bar();
    QTest::keyClicks(bar->field(), "3>1,4,8");
    // The preview and the result have the same wording, so the message kind is what tells a route
    // still to be sent from one that was.
    EXPECT_EQ(bar->message_kind(), Message::Hint);
    EXPECT_EQ(bar->message()->text(), "Route input 3 to outputs 1, 4, 8");
    EXPECT_EQ(desk.simulator.log()->size(), 1u) << "typing sends nothing";
    QTest::keyClick(bar->field(), Qt::Key_Return);
    EXPECT_EQ(bar->message_kind(), Message::Done);
    EXPECT_EQ(bar->message()->text(), "Route input 3 to outputs 1, 4, 8");
    // A line that ran is cleared from the field, whereas a refused one stays there for correction.
    EXPECT_TRUE(bar->field()->text().isEmpty());
}

TEST(CommandBar, AClosedPortIsReportedAndNothingIsRecorded) {
    Desk desk(true);
    // The port is closed once the page is open, so the line itself is accepted and it is the
    // sending that fails. That is reported as NotSent, a kind apart from Refused.
    desk.links.serial.port().close_port(0);
    test::run_line(desk.window(), "3>1");
    EXPECT_EQ(desk.bar()->message_kind(), Message::NotSent);
    EXPECT_EQ(desk.bar()->message()->text(),
              "Not sent: Route input 3 to output 1. The link to the device took nothing.");
    // The session must keep the one-to-one routes, input n on output n, because a route that did
    // not go out may not be shown as made.
    EXPECT_EQ(desk.session().switcher.routes, (MatrixRow{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(CommandBar, WithoutADevicePageCommandsAreRefused) {
    // No Desk here: the window is built straight from the rig and no device is chosen, so a
    // command has no page to act on. Declared last, the window is destroyed before the rig it was
    // built from.
    test::ConfigFolder config;
    kv::test::LoopbackRig rig;
    CVENTALISDlg window(rig.state, rig.services, rig.sessions);
    window.show();
    test::bring_to_front(window);
    test::run_line(window, "3>1");
    CommandBar* bar = test::bar_of(window);
    EXPECT_EQ(bar->message_kind(), Message::Refused);
    EXPECT_EQ(bar->message()->text(), "No device page is open: choose a device first.");
}

TEST(CommandBar, TheWindowMenuOpensItToo) {
    Desk desk(false);
    KeyboardRouting* routing = test::routing_of(desk.window());
    ASSERT_NE(routing->bar_action(), nullptr);
    EXPECT_TRUE(desk.window().window_menu()->actions().contains(routing->bar_action()));
    // Stands for picking the item in the menu. The result has to match Ctrl+K: the bar is shown
    // and its field has the focus, ready for typing.
    routing->bar_action()->trigger();
    EXPECT_TRUE(desk.bar()->isVisible());
    EXPECT_TRUE(desk.bar()->field()->hasFocus());
}

}  // namespace
}  // namespace kv::ui
