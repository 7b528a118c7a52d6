/*
 * Sends lists of backup commands through the pages' own send functions and checks both the bytes
 * on the link and the state the simulated unit ends in. A restore test turns the difference
 * between two states into commands, sends them, then compares the unit with the target.
 * Multiviewer tests must call on_network() or on_serial() before sending, because the fixture's
 * constructor only creates the unit; the matrix fixture is on the network from construction. The
 * session, page state and recording links come from the shared MemoryRig, so a send can change
 * what the session knows as well as the unit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backup/send_settings.h"
#include "backup/snapshot_diff.h"
#include "backup_support.h"
#include "matrix/matrix_commands.h"
#include "matrix/matrix_rules.h"
#include "matrix/route_read_back.h"
#include "multiview/multiview_read_back.h"
#include "multiview_support.h"
#include "sim/matrix_device.h"
#include "sim/multiviewer_device.h"
#include "support/hex.h"
#include "support/memory_links.h"

namespace kv::backup {
namespace {

using test::to_hex;
using S = MultiviewSetting;

constexpr std::uint32_t kUnitAddress = 0x0A000007;  // 10.0.0.7

// The matrix handlers need a view to report key changes to. This one drops them, since the tests
// judge page state, sent texts and routes.
class NoKeys final : public MatrixView {
public:
    void show_input_key(int, bool) override {}
    void show_output_key(int, bool) override {}
    void show_status_key(int, int) override {}
    void show_function_button(int, bool) override {}
    void show_lock(bool) override {}
};

// The command byte of each frame the unit was sent.
std::vector<int> command_bytes(const std::vector<Bytes>& frames) {
    std::vector<int> out;
    for (const Bytes& f : frames) {
        // The command byte has index 16, so a frame needs at least 17 bytes. A shorter one gives
        // -1, a value no byte can have, so a comparison fails without reading past the end.
        out.push_back(f.size() > 16 ? f[16] : -1);
    }
    return out;
}

class MultiviewSend : public testing::Test, protected test::MemoryRig {
protected:
    MultiviewSend() { unit = std::make_shared<sim::Device>(sim::MultiviewerDevice{}); }

    void on_network() {
        network.attach(unit, kUnitAddress);
        list_device("10.0.0.7", 0xA1, 0x01);
    }
    void on_serial() {
        line.attach(unit);
        list_serial_device(0xA1);
    }
    std::vector<Bytes> frames_sent() const {
        std::vector<Bytes> out;
        for (const auto& s : network.sent) {
            out.push_back(s.bytes);
        }
        return out;
    }
    // What the unit now reports, read as the panel reads it.
    MultiviewSnapshot unit_reports() {
        // Clearing the session's copy first makes the snapshot rest on the unit's reply. Sending
        // already writes values into the session, and those could otherwise pass for what the unit
        // holds.
        reset_unit_fields(session().multiviewer);
        EXPECT_EQ(read_back_multiview(session()), AskOutcome::Taken);
        return multiview_snapshot_of(session().multiviewer);
    }
    MultiviewPageState& screen_state() { return state.multiview_page; }

    std::shared_ptr<sim::Device> unit;
    test::CountingScreen screen;
};

// The commands of a restore turn the unit into the snapshot, field for field,
// on either link.
TEST_F(MultiviewSend, RestoreCommandsMakeTheUnitWhatTheSnapshotSays_Network) {
    on_network();
    // The commands cover only the differences, so the first argument must describe the unit as it
    // starts out. A field wrongly taken as equal would not be sent.
    const auto commands = multiview_commands(test::factory_multiview(), test::busy_multiview());
    const SendReport report = send_multiview_commands(session(), screen_state(), screen, commands);
    EXPECT_EQ(report.sent, commands.size());
    EXPECT_FALSE(report.failed_at.has_value());
    ASSERT_EQ(network.sent.size(), commands.size());
    // Bytes 2 and 3 hold the length, low byte first: 0x15 is 21. Then 33 is the layout command, 08
    // the window count, and 04 02 the sum of the bytes before it, 0x0204.
    EXPECT_EQ(to_hex(network.sent[0].bytes),
              "A5 6C 15 00 A1 01 01 00 00 00 00 00 00 00 00 00 33 08 04 02 AE");  // 8 windows
    EXPECT_EQ(network.sent[0].to, (Ipv4Endpoint{kUnitAddress, 7000}));
    // The list ends by locking the unit. This is checked before unit_reports() talks to the unit
    // over the same link.
    EXPECT_EQ(command_bytes(frames_sent()).back(), 0x50);
    EXPECT_TRUE(same_unit_state(unit_reports(), test::busy_multiview()));
}

TEST_F(MultiviewSend, RestoreCommandsMakeTheUnitWhatTheSnapshotSays_Serial) {
    on_serial();
    const auto commands = multiview_commands(test::factory_multiview(), test::busy_multiview());
    const SendReport report = send_multiview_commands(session(), screen_state(), screen, commands);
    EXPECT_EQ(report.sent, commands.size());
    // The serial link records one run of bytes, so the first frame is cut out by its length of 21.
    // Bytes 4 to 6 are zero here instead of A1 01 01, which lowers the sum by 0xA3, from 0x0204 to
    // 0x0161.
    EXPECT_EQ(to_hex(Bytes(line.written.begin(), line.written.begin() + 21)),
              "A5 6C 15 00 00 00 00 00 00 00 00 00 00 00 00 00 33 08 61 01 AE");
    EXPECT_TRUE(same_unit_state(unit_reports(), test::busy_multiview()));
}

// One frame per command, each the page's own.
struct CommandRow {
    const char* name;
    MultiviewCommand command;
    const char* frame;
};

class OneCommand : public MultiviewSend, public testing::WithParamInterface<CommandRow> {};

TEST_P(OneCommand, GoesOutAsThePageSendsIt) {
    on_network();
    EXPECT_TRUE(send_multiview_command(session(), screen_state(), screen, GetParam().command));
    // Stops the test before sent[0] is read when nothing went out.
    ASSERT_EQ(network.sent.size(), 1u);
    EXPECT_EQ(to_hex(network.sent[0].bytes), GetParam().frame);
}

// Each row holds setting, window, value and text. The order on the wire can differ: source 5 for
// window 3 goes out as 34 05 03. Colour commands use window 0 for all windows, resolution index 8
// is sent as code 06, and text goes as UTF-16 with the low byte first, so "AB" is 41 00 42 00.
INSTANTIATE_TEST_SUITE_P(
    Table, OneCommand,
    testing::Values(
        CommandRow{"Source",
                   {S::WindowSource, 3, 5, {}},
                   "A5 6C 16 00 A1 01 01 00 00 00 00 00 00 00 00 00 34 05 03 06 02 AE"},
        CommandRow{"UmdText",
                   {S::UmdText, 2, 0, u"AB"},
                   "A5 6C 20 00 A1 01 01 00 00 00 00 00 00 00 00 00 1E 02 01 00 01 00 01 00 01 "
                   "41 00 42 00 7B 02 AE"},
        CommandRow{"UmdDisplayOff",
                   {S::UmdDisplay, 0, 0, {}},
                   "A5 6C 15 00 A1 01 01 00 00 00 00 00 00 00 00 00 36 00 FF 01 AE"},
        CommandRow{"UmdBackAll",
                   {S::UmdBackColor, 0, 2, {}},
                   "A5 6C 16 00 A1 01 01 00 00 00 00 00 00 00 00 00 3C 00 02 08 02 AE"},
        CommandRow{"ResolutionTextWindow16",
                   {S::ResolutionTextColor, 16, 15, {}},
                   "A5 6C 16 00 A1 01 01 00 00 00 00 00 00 00 00 00 3D 10 0F 26 02 AE"},
        CommandRow{"Resolution720p50",
                   {S::Resolution, 0, 8, {}},
                   "A5 6C 16 00 A1 01 01 00 00 00 00 00 00 00 00 00 19 00 06 E9 01 AE"},
        CommandRow{"AudioSource16",
                   {S::AudioSource, 0, 16, {}},
                   "A5 6C 15 00 A1 01 01 00 00 00 00 00 00 00 00 00 39 10 12 02 AE"},
        CommandRow{"LockOn",
                   {S::Lock, 0, 1, {}},
                   "A5 6C 15 00 A1 01 01 00 00 00 00 00 00 00 00 00 50 01 1A 02 AE"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each command breaks one limit, mostly by one step: layout 7, source 17, colour 16, resolution 9.
// Window 0 is refused for a source or a text, though a background colour accepts it.
TEST_F(MultiviewSend, ValuesOutsideTheirRangesSendNothing) {
    on_network();
    for (const MultiviewCommand& c :
         {MultiviewCommand{S::Layout, 0, 7, {}}, MultiviewCommand{S::WindowSource, 0, 1, {}},
          MultiviewCommand{S::WindowSource, 1, 0, {}}, MultiviewCommand{S::WindowSource, 1, 17, {}},
          MultiviewCommand{S::UmdText, 0, 0, u"x"}, MultiviewCommand{S::UmdText, 17, 0, u"x"},
          MultiviewCommand{S::UmdTextColor, 17, 1, {}},
          MultiviewCommand{S::UmdBackColor, 1, 16, {}}, MultiviewCommand{S::Resolution, 0, 9, {}},
          MultiviewCommand{S::AudioSource, 0, 0, {}}, MultiviewCommand{S::Border, 0, 2, {}},
          MultiviewCommand{S::UmdDisplay, 0, 2, {}}}) {
        EXPECT_FALSE(send_multiview_command(session(), screen_state(), screen, c)) << describe(c);
    }
    EXPECT_TRUE(network.sent.empty());
}

// A colour for one window leaves the colour page's own choice of window alone.
TEST_F(MultiviewSend, ColourCommandKeepsThePagesChannel) {
    on_network();
    session().multiviewer.umd_color_channel = 4;
    ASSERT_TRUE(
        send_multiview_command(session(), screen_state(), screen, {S::UmdTextColor, 9, 3, {}}));
    EXPECT_EQ(session().multiviewer.umd_color_channel, 4);
    EXPECT_EQ(session().multiviewer.windows[8].umd_text_color, 3);
    EXPECT_EQ(unit->multiviewer()->umd_text_color[8], 3);
    // Index 3 is window 4, the page's own channel. Its colour is still 7, so the command for
    // window 9 did not reach it.
    EXPECT_EQ(unit->multiviewer()->umd_text_color[3], 7);
}

// A list that unlocked the unit locks it again even when a command in between
// does not go out.
TEST_F(MultiviewSend, StopsAtTheFirstFailureButStillLocksAgain) {
    on_network();
    const std::vector<MultiviewCommand> commands{{S::Lock, 0, 0, {}},
                                                 {S::Border, 0, 0, {}},
                                                 {S::WindowSource, 1, 0, {}},  // no source 0
                                                 {S::Border, 0, 1, {}},
                                                 {S::Lock, 0, 1, {}}};
    const SendReport report = send_multiview_commands(session(), screen_state(), screen, commands);
    EXPECT_EQ(report.failed_at, 2u);
    // failed_at is an index into the list, while sent counts what went out: unlock, border off and
    // the closing lock make 3. The border command at index 3 is skipped, so border_enable stays 0.
    EXPECT_EQ(report.sent, 3u);
    EXPECT_EQ(command_bytes(frames_sent()), (std::vector<int>{0x50, 0x3F, 0x50}));
    EXPECT_EQ(unit->multiviewer()->lock, 1);
    EXPECT_EQ(unit->multiviewer()->border_enable, 0);
}

TEST_F(MultiviewSend, NothingGoesWithoutADevice) {
    on_network();
    state.m_device_index = -1;
    const SendReport report = send_multiview_commands(session(), screen_state(), screen,
                                                      {{S::Lock, 0, 0, {}}, {S::Lock, 0, 1, {}}});
    EXPECT_EQ(report.sent, 0u);
    // The closing lock fails too, but the first failure, at index 0, is the one reported.
    EXPECT_EQ(report.failed_at, 0u);
    EXPECT_TRUE(network.sent.empty());
    ASSERT_EQ(messages.shown.size(), 2u) << "the lock at the end was tried as well";
    EXPECT_EQ(messages.shown[1].text, "Please choose a device");
}

// ---- Matrix -----------------------------------------------------------------

class MatrixSend : public testing::Test, protected test::MemoryRig {
protected:
    MatrixSend() {
        unit = std::make_shared<sim::Device>(sim::MatrixDevice{});
        network.attach(unit, kUnitAddress);
        list_device("10.0.0.7", 0x82, 0x01);
    }
    std::vector<std::string> texts_sent() const {
        std::vector<std::string> out;
        for (const auto& s : network.sent) {
            // Matrix commands are plain text with no binary frame around them, so the bytes are
            // compared as a string.
            out.emplace_back(s.bytes.begin(), s.bytes.end());
        }
        return out;
    }
    MatrixPageState& page() { return state.matrix_page; }
    std::shared_ptr<sim::Device> unit;
    NoKeys keys;
};

struct MatrixCase {
    const char* name;
    MatrixRow from;
    MatrixRow to;
    std::vector<std::string> texts;
};

class MatrixRestore : public MatrixSend, public testing::WithParamInterface<MatrixCase> {};

TEST_P(MatrixRestore, SendsTheRoutingTextsAndTheSwitcherEndsAsAsked) {
    sim::MatrixDevice start;
    start.routes = GetParam().from;
    // The unit and the session must both start from the same routes, as the commands change only
    // outputs that differ.
    unit->set_state(start);
    session().switcher.routes = GetParam().from;  // as the read-back before a restore leaves it
    const auto commands = matrix_commands({GetParam().from}, {GetParam().to});
    const SendReport report = send_matrix_commands(page(), session(), keys, commands);
    EXPECT_EQ(report.sent, commands.size());
    EXPECT_EQ(texts_sent(), GetParam().texts);
    EXPECT_EQ(unit->matrix()->routes, GetParam().to);
    EXPECT_EQ(session().switcher.routes, GetParam().to) << "the known routes follow what went out";
}

// Position in a row is the output, the value its input. In PerInput, outputs 4 and 7 already have
// input 1 and get no text; the others are grouped by input in rising order, so input 5 gives
// "5V1,3,6.". One input everywhere shortens to "4All.", and each output on its own number to
// "All#.".
INSTANTIATE_TEST_SUITE_P(
    Table, MatrixRestore,
    testing::Values(
        MatrixCase{"PerInput",
                   {1, 1, 1, 1, 1, 1, 1, 1},
                   {5, 2, 5, 1, 2, 5, 1, 8},
                   {"2V2,5.", "5V1,3,6.", "8V8."}},
        MatrixCase{"OneToAll", {1, 2, 3, 4, 5, 6, 7, 8}, {4, 4, 4, 4, 4, 4, 4, 4}, {"4All."}},
        MatrixCase{"OneToOne", {8, 7, 6, 5, 4, 3, 2, 1}, {1, 2, 3, 4, 5, 6, 7, 8}, {"All#."}},
        MatrixCase{
            "SameInputTwiceInARow", {1, 2, 3, 4, 5, 6, 7, 8}, {2, 2, 3, 4, 5, 6, 7, 8}, {"2V1."}}),
    [](const auto& info) { return std::string(info.param.name); });

// Two routes of one input in a row: the second starts from nothing pending.
TEST_F(MatrixSend, ARepeatedInputStartsAfresh) {
    EXPECT_TRUE(send_matrix_command(page(), session(), keys, {MatrixAction::Route, 3, {1, 2}}));
    EXPECT_TRUE(send_matrix_command(page(), session(), keys, {MatrixAction::Route, 3, {8}}));
    // Had outputs 1 and 2 stayed selected, the second text would name them besides 8.
    EXPECT_EQ(texts_sent(), (std::vector<std::string>{"3V1,2.", "3V8."}));
}

// A locked page routes nothing, and the pick a command makes never leaves a
// selection behind that a later APPLY could send ("200V1.").
TEST_F(MatrixSend, ALockedPageSendsNothingAndLeavesNoStraySelection) {
    on_lock_click(page(), keys);
    EXPECT_FALSE(send_matrix_command(page(), session(), keys, {MatrixAction::OneToAll, 2, {}}));
    EXPECT_FALSE(send_matrix_command(page(), session(), keys, {MatrixAction::Route, 2, {1}}));
    EXPECT_EQ(page().m_matrix_input, 0);
    // Lifts the lock again, so that APPLY is refused for want of an input and not because the page
    // is locked.
    on_lock_click(page(), keys);
    on_output_click(page(), keys, 1, true);
    EXPECT_FALSE(on_apply_click(page(), session(), keys));
    EXPECT_TRUE(network.sent.empty());
}

// Inputs and outputs run from 1 to 8. A route also needs at least one output and may not name the
// same one twice.
TEST_F(MatrixSend, BadRoutesSendNothing) {
    EXPECT_FALSE(send_matrix_command(page(), session(), keys, {MatrixAction::Route, 0, {1}}));
    EXPECT_FALSE(send_matrix_command(page(), session(), keys, {MatrixAction::Route, 9, {1}}));
    EXPECT_FALSE(send_matrix_command(page(), session(), keys, {MatrixAction::Route, 2, {}}));
    EXPECT_FALSE(send_matrix_command(page(), session(), keys, {MatrixAction::Route, 2, {1, 1}}));
    EXPECT_FALSE(send_matrix_command(page(), session(), keys, {MatrixAction::Route, 2, {9}}));
    EXPECT_FALSE(send_matrix_command(page(), session(), keys, {MatrixAction::OneToAll, 0, {}}));
    EXPECT_TRUE(network.sent.empty());
}

}  // namespace
}  // namespace kv::backup
