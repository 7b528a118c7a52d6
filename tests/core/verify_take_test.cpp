/*
 * Tests the check that a switcher really took the routes it was told to take. Tables and plain
 * calls first cover the expectation a command creates, how it merges with routes still open, and
 * how it compares with the reported row. The fixture then plays the switcher page against a
 * simulated device: a click sends the command and returns the wanted routes, and verify_take()
 * reads the row back, marks the outputs, reports refusals and keeps unmet routes open.
 * Verification is chosen per device, so a test lists its device first, then turns verification on,
 * then takes.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/device_key.h"
#include "app/take_verification.h"
#include "matrix/matrix_commands.h"
#include "matrix/matrix_rules.h"
#include "matrix/route_read_back.h"
#include "matrix_support.h"
#include "protocol/matrix_texts.h"
#include "sim/faults.h"
#include "support/memory_links.h"
#include "support/sim_faults.h"
#include "verify/take_events.h"
#include "verify/verified_take.h"

namespace kv {
namespace {

constexpr std::uint32_t kSwitcherAddress = 0x0A000005;  // 10.0.0.5

// ---- Expected against read back, as pure tables --------------------------------

struct CheckCase {
    const char* name;
    // The wanted input per output, with index 0 for output 1. A 0 means the command leaves that
    // output alone.
    RouteExpectation expected;
    // Empty when no read-back arrived, which is not the same as a row holding zeros.
    std::optional<MatrixRow> reported;
    std::vector<RouteMark> marks;  // outputs 1..8
    // The routes a later check still has to look for: the wanted inputs of the marked outputs, and
    // 0 elsewhere.
    RouteExpectation open_after;
};

class CheckRoutes : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckRoutes, MarksExactlyTheRoutesNotSeenTaken) {
    const CheckCase& c = GetParam();
    const TakeMarks marks = check_routes(c.expected, c.reported);
    for (std::size_t j = 0; j < 8; ++j) {
        EXPECT_EQ(marks[j].mark, c.marks[j]) << "output " << j + 1;
        EXPECT_EQ(marks[j].wanted, c.expected[j]) << "output " << j + 1;
        // Without a read-back the reported input has to be 0, since no input number is known.
        EXPECT_EQ(marks[j].reported, c.reported ? (*c.reported)[j] : 0) << "output " << j + 1;
    }
    EXPECT_EQ(still_open(c.expected, marks), c.open_after);
}

constexpr RouteMark N = RouteMark::None;
constexpr RouteMark R = RouteMark::Refused;
constexpr RouteMark U = RouteMark::Unconfirmed;

// In OneRefused, input 3 is wanted on outputs 1, 4 and 8 and the row reports 3, 4 and 3 there, so
// output 4 alone is marked and its 3 stays open. In the last case output 1 reports 0 where 5 is
// wanted; because an answer did arrive, that counts as refused and not as unconfirmed.
INSTANTIATE_TEST_SUITE_P(Table, CheckRoutes,
                         testing::Values(CheckCase{"AllTaken",
                                                   {3, 0, 0, 3, 0, 0, 0, 3},
                                                   MatrixRow{3, 2, 3, 3, 5, 6, 7, 3},
                                                   {N, N, N, N, N, N, N, N},
                                                   {}},
                                         CheckCase{"OneRefused",
                                                   {3, 0, 0, 3, 0, 0, 0, 3},
                                                   MatrixRow{3, 2, 3, 4, 5, 6, 7, 3},
                                                   {N, N, N, R, N, N, N, N},
                                                   {0, 0, 0, 3, 0, 0, 0, 0}},
                                         CheckCase{"UntouchedOutputsMayCarryAnything",
                                                   {0, 0, 0, 0, 0, 0, 0, 6},
                                                   MatrixRow{8, 7, 6, 5, 4, 3, 2, 6},
                                                   {N, N, N, N, N, N, N, N},
                                                   {}},
                                         CheckCase{"NoReadBackLeavesEveryWantedRouteUnconfirmed",
                                                   {1, 2, 3, 4, 5, 6, 7, 8},
                                                   std::nullopt,
                                                   {U, U, U, U, U, U, U, U},
                                                   {1, 2, 3, 4, 5, 6, 7, 8}},
                                         CheckCase{"NoneReportedIsNotTheWantedInput",
                                                   {5, 5, 0, 0, 0, 0, 0, 0},
                                                   MatrixRow{0, 5, 0, 0, 0, 0, 0, 0},
                                                   {R, N, N, N, N, N, N, N},
                                                   {5, 0, 0, 0, 0, 0, 0, 0}}),
                         [](const testing::TestParamInfo<CheckCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(Expectations, EachCommandWantsWhatItsTextSays) {
    // The third output holds input 2 in the given row, so a command for input 3 does not want it
    // and its place becomes 0.
    EXPECT_EQ(expect_route_command(3, {3, 0, 2, 3, 0, 0, 0, 3}),
              (RouteExpectation{3, 0, 0, 3, 0, 0, 0, 3}));
    EXPECT_EQ(expect_route_command(0, {0, 0, 0, 0, 0, 0, 0, 0}), RouteExpectation{});
    EXPECT_EQ(expect_one_to_all(6), (RouteExpectation{6, 6, 6, 6, 6, 6, 6, 6}));
    EXPECT_EQ(expect_one_to_one(), (RouteExpectation{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(Expectations, ANewTakeReplacesOnlyTheOutputsItTouches) {
    // A 0 in the newer take keeps the older expectation, so output 4 still wants 3 while outputs 1
    // and 8 now want 5. In the second call the newer 7 replaces the 3 on the same output.
    EXPECT_EQ(merge_expectations({0, 0, 0, 3, 0, 0, 0, 0}, {5, 0, 0, 0, 0, 0, 0, 5}),
              (RouteExpectation{5, 0, 0, 3, 0, 0, 0, 5}));
    EXPECT_EQ(merge_expectations({0, 0, 0, 3, 0, 0, 0, 0}, {0, 0, 0, 7, 0, 0, 0, 0}),
              (RouteExpectation{0, 0, 0, 7, 0, 0, 0, 0}));
}

// ---- The operation, against the simulator on memory links ----------------------

class Refusals final : public TakeEvents {
public:
    // Called for routes without an answer as well as for refused ones; the `answered` field tells
    // the two apart.
    void take_refused(const RefusedTake& r) override { seen.push_back(r); }
    std::vector<RefusedTake> seen;
};

class VerifiedTake : public testing::Test, protected test::MemoryRig {
protected:
    VerifiedTake() { services.take_events = &events; }

    // `refused` is a bit mask built with sim::output_bit(), and the default 0 refuses nothing. The
    // device is returned so that a test can change its faults or drive it directly later on.
    std::shared_ptr<sim::Device> switcher_on_network(std::uint8_t refused = 0) {
        auto device = std::make_shared<sim::Device>(sim::MatrixDevice{});
        sim::Faults faults;
        faults.refused_outputs = refused;
        device->set_faults(faults);
        network.attach(device, kSwitcherAddress);
        list_device("10.0.0.5", 0x82, 1);
        return device;
    }

    // A function button as the switcher page takes it: with takes verified for
    // the device, the routes the command asked for are read back and checked.
    using Click = std::optional<RouteExpectation> (*)(MatrixPageState&, DeviceSession&,
                                                      MatrixView&);
    void take(Click click) {
        // Read before the click runs, so the choice in force when the button is pressed decides
        // whether the take is checked.
        const bool verified = takes_verified(state, links.serial.port());
        // An empty result means the click gave no routes to check, and then no read-back is asked
        // for.
        if (const auto routes = click(page(), session(), view); routes && verified) {
            verify_take(state.m_extras.take, session(), view, *routes);
        }
    }

    // Input 3 to outputs 1, 4 and 8, then APPLY.
    void take_3_to_1_4_8() {
        on_input_click(page(), view, 3, true);
        for (int j : {1, 4, 8})
            on_output_click(page(), view, j, true);
        // Drops the calls recorded while choosing the input and outputs, so that a later marks()
        // shows what APPLY drew.
        view.take();
        take(&on_apply_click);
    }

    void set_verified(bool on) { set_takes_verified(state, links.serial.port(), view, on); }
    bool verified() { return takes_verified(state, links.serial.port()); }
    MatrixPageState& page() { return state.matrix_page; }
    MatrixRow& routes() { return session().switcher.routes; }

    std::vector<std::string> marks() {
        std::vector<std::string> out;
        // view.take() hands the recorded calls over and starts afresh, so calling marks() twice in
        // a row gives nothing the second time. rfind with position 0 tests whether the call begins
        // with "mark ".
        for (const auto& call : view.take())
            if (call.rfind("mark ", 0) == 0)
                out.push_back(call);
        return out;
    }

    std::vector<Bytes> sent() {
        std::vector<Bytes> out;
        for (const auto& s : network.sent)
            out.push_back(s.bytes);
        return out;
    }

    test::RecordingMatrixView view;
    Refusals events;
};

TEST_F(VerifiedTake, FlagsExactlyTheRefusedOutputAndShowsWhatTheSwitcherCarries) {
    auto device = switcher_on_network(sim::output_bit(4));
    set_verified(true);
    ASSERT_TRUE(verified());

    take_3_to_1_4_8();

    // Exactly two datagrams in this order: the route command, then the read-back request. Asking
    // first would report the routes from before the take.
    EXPECT_EQ(sent(), (std::vector<Bytes>{Bytes{'3', 'V', '1', ',', '4', ',', '8', '.'},
                                          route_read_back_frame(kModeNetwork)}));
    // The row holds what the switcher reports, not what was asked for: outputs 1 and 8 moved to
    // input 3, while output 4 stayed on 4.
    EXPECT_EQ(routes(), (MatrixRow{3, 2, 3, 4, 5, 6, 7, 3}));
    const TakeMarks& kept = state.m_extras.take.marks;
    // Index 3 is output 4, and the values read as mark, wanted input and reported input.
    EXPECT_EQ(kept[3], (OutputCheck{RouteMark::Refused, 3, 4}));
    EXPECT_EQ(marked_outputs(kept), 1);
    ASSERT_EQ(events.seen.size(), 1u);
    EXPECT_EQ(events.seen[0].output, 4);
    EXPECT_EQ(events.seen[0].wanted, 3);
    EXPECT_EQ(events.seen[0].reported, 4);
    EXPECT_TRUE(events.seen[0].answered);
    EXPECT_EQ(state.m_extras.take.open, (RouteExpectation{0, 0, 0, 3, 0, 0, 0, 0}));
}

TEST_F(VerifiedTake, MarksAreDrawnForEveryOutputAfterTheStatusRow) {
    switcher_on_network(sim::output_bit(4));
    set_verified(true);
    take_3_to_1_4_8();
    // A call ends in wanted/reported. "mark 2 none 0/2" is an output the command did not touch,
    // and "mark 4 refused 3/4" is one that was asked for 3 and still carries 4.
    EXPECT_EQ(marks(),
              (std::vector<std::string>{"mark 1 none 3/3", "mark 2 none 0/2", "mark 3 none 0/3",
                                        "mark 4 refused 3/4", "mark 5 none 0/5", "mark 6 none 0/6",
                                        "mark 7 none 0/7", "mark 8 none 3/3"}));
}

TEST_F(VerifiedTake, OffSendsNoReadBackAndDrawsNoMark) {
    switcher_on_network(sim::output_bit(4));
    take_3_to_1_4_8();
    EXPECT_EQ(sent(), (std::vector<Bytes>{Bytes{'3', 'V', '1', ',', '4', ',', '8', '.'}}));
    EXPECT_TRUE(marks().empty());
    EXPECT_TRUE(events.seen.empty());
    // With no read-back the row is filled from the command itself, so output 4 shows 3 although
    // the simulator refused it, and outputs outside the command stay 0.
    EXPECT_EQ(routes(), (MatrixRow{3, 0, 0, 3, 0, 0, 0, 3}));
}

TEST_F(VerifiedTake, ASilentSwitcherLeavesTheTakeUnconfirmed) {
    auto device = switcher_on_network();
    device->set_faults(test::silent());
    set_verified(true);
    on_input_click(page(), view, 6, true);
    take(&on_one_to_all_click);
    // No answer came to correct the row, so it keeps what the command asked for. The marks carry
    // the doubt instead: wanted 6, reported 0.
    EXPECT_EQ(routes(), (MatrixRow{6, 6, 6, 6, 6, 6, 6, 6}));
    for (const OutputCheck& check : state.m_extras.take.marks) {
        EXPECT_EQ(check, (OutputCheck{RouteMark::Unconfirmed, 6, 0}));
    }
    // One event per wanted output, so a one-to-all take without an answer gives eight.
    ASSERT_EQ(events.seen.size(), 8u);
    EXPECT_FALSE(events.seen[7].answered);
}

TEST_F(VerifiedTake, ARefusedRouteStaysMarkedUntilALaterTakeOrReadBackSeesItTaken) {
    auto device = switcher_on_network(sim::output_bit(4));
    set_verified(true);
    take_3_to_1_4_8();
    // Another take elsewhere: output 4 is still refused and keeps its mark.
    on_input_click(page(), view, 5, true);
    on_output_click(page(), view, 2, true);
    take(&on_apply_click);
    // The second take wants output 2 alone, but the open route on output 4 was merged in and
    // checked again, so its mark is kept while output 2 gets none.
    EXPECT_EQ(marked_outputs(state.m_extras.take.marks), 1);
    EXPECT_EQ(state.m_extras.take.marks[3].mark, RouteMark::Refused);
    EXPECT_EQ(state.m_extras.take.marks[1].mark, RouteMark::None);

    // The switcher takes routes to output 4 again; a read-back clears the mark.
    device->set_faults({});
    // Given straight to the device, so the route changes without a take on the page and the open
    // expectation stays as it was.
    device->respond(sim::Request::text("3V4."), sim::Link::network);
    view.take();
    ASSERT_EQ(read_routes(session()), AskOutcome::Taken);
    refresh_status_images(routes(), view);
    // Checks the open routes against the row just read, so read_routes() has to come first. Output
    // 4 now reports the wanted 3, so its mark goes and nothing stays open.
    recheck_take(state.m_extras.take, routes(), view);
    EXPECT_EQ(marked_outputs(state.m_extras.take.marks), 0);
    EXPECT_EQ(state.m_extras.take.open, RouteExpectation{});
    EXPECT_EQ(marks()[3], "mark 4 none 3/3");
}

TEST_F(VerifiedTake, TheChoiceIsPerDeviceAndTurningItOffTakesTheMarksAway) {
    switcher_on_network(sim::output_bit(4));
    set_verified(true);
    take_3_to_1_4_8();
    // The key joins the kind of link, the address, the device type and the device number, so a
    // change in one of them makes it another device.
    EXPECT_EQ(state.m_extras.options.verified_devices,
              (std::set<std::string>{"lan 10.0.0.5 0x82 1"}));

    // Another switcher at another address is not verified.
    state.m_device_list[1].set_address_text("10.0.0.6");
    // Type and number are the same as for the first device, which leaves the address as the one
    // part of the key that differs.
    state.m_device_list[1].device_type = 0x82;
    state.m_device_list[1].device_number = 1;
    state.m_found_count = 2;
    state.m_device_index = 1;
    EXPECT_FALSE(verified());
    // Back to the first device, because turning verification off applies to the selected one.
    state.m_device_index = 0;

    view.take();
    set_verified(false);
    EXPECT_FALSE(verified());
    EXPECT_TRUE(state.m_extras.options.verified_devices.empty());
    EXPECT_EQ(marked_outputs(state.m_extras.take.marks), 0);
    EXPECT_EQ(marks().size(), 8u) << "every key loses its mark";
}

TEST_F(VerifiedTake, OnTheSerialLineTheReadBackGoesOverTheLine) {
    sim::MatrixDevice all_on_one;
    // Starting with input 1 everywhere makes the refusal visible. Had output 8 already carried
    // input 8, the one-to-one command would look taken there even though it was refused.
    all_on_one.routes.fill(1);
    auto device = std::make_shared<sim::Device>(all_on_one);
    sim::Faults faults;
    faults.refused_outputs = sim::output_bit(8);
    device->set_faults(faults);
    line.attach(device);
    list_serial_device(0x82);
    // A serial key names the port, here "memory", and the device type, with no address or device
    // number.
    ASSERT_EQ(selected_device_key(state, links.serial.port()), std::string("serial memory 0x82"));
    set_verified(true);

    take(&on_one_to_one_click);
    const std::string text = "All#.";
    Bytes expected(text.begin(), text.end());
    const Bytes frame = route_read_back_frame(kModeSerial);
    // The line records one run of bytes, so the read-back frame must follow directly after the
    // command text.
    expected.insert(expected.end(), frame.begin(), frame.end());
    EXPECT_EQ(line.written, expected);
    // One-to-one wants input 8 on output 8, and the refused output still reports the 1 it started
    // with.
    EXPECT_EQ(state.m_extras.take.marks[7], (OutputCheck{RouteMark::Refused, 8, 1}));
    EXPECT_EQ(marked_outputs(state.m_extras.take.marks), 1);
    EXPECT_EQ(routes(), (MatrixRow{1, 2, 3, 4, 5, 6, 7, 1}));
}

TEST(DeviceKey, NamesTheSelectedDeviceByItsAddressOrItsLine) {
    test::MemoryRig rig;
    const SerialLink& port = rig.links.serial.port();
    // Nothing has been listed in this rig yet, so there is no selected device and no key.
    EXPECT_FALSE(selected_device_key(rig.state, port));
    rig.list_device("192.168.1.20", 0x82, 3);
    EXPECT_EQ(selected_device_key(rig.state, port), std::string("lan 192.168.1.20 0x82 3"));
    rig.list_serial_device(0xA1);
    EXPECT_EQ(selected_device_key(rig.state, port), std::string("serial memory 0xA1"));
    // An index of -1 means no selection, which has to give no key even though devices were listed
    // before.
    rig.state.m_device_index = -1;
    EXPECT_FALSE(selected_device_key(rig.state, port));
}

}  // namespace
}  // namespace kv
