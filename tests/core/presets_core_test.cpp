/*
 * Checks saved presets, the undo history and the window labels that follow a switcher's routes.
 * The first tests work on plain values: history steps, label rules, and preset text written and
 * parsed again. The later ones run whole operations through a fixture that joins a simulated
 * switcher and multiviewer to memory links, and compare the bytes sent, the simulators' state and
 * the operator's messages. There a recall or take changes routes, records a step and sends the
 * labels of tied windows. Three views of the routes are in play: the simulator's real ones, those
 * the session last learned, and the labels last told to the windows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/device_reread.h"
#include "app/selected_session.h"
#include "backup/snapshot_file.h"
#include "backup_support.h"
#include "matrix/matrix_commands.h"
#include "matrix/matrix_rules.h"
#include "matrix/route_read_back.h"
#include "presets/preset_file.h"
#include "presets/preset_session.h"
#include "sim/matrix_device.h"
#include "sim/multiviewer_device.h"
#include "support/hex.h"
#include "support/memory_links.h"

namespace kv::presets {
namespace {

using backup::MatrixSnapshot;
using test::to_hex;

constexpr std::uint32_t kSwitcherAddress = 0x0A000005;  // 10.0.0.5

// Stands in for the matrix page where a test looks at traffic and results, not at keys. It is
// still needed as an object, because an undo handed a null view is refused as the wrong page.
class NoKeys final : public MatrixView {
public:
    void show_input_key(int, bool) override {}
    void show_output_key(int, bool) override {}
    void show_status_key(int, int) override {}
    void show_function_button(int, bool) override {}
    void show_lock(bool) override {}
};

// Wraps a row as a snapshot. Position is the output and value the input, both counted from 1: a
// first element of 3 means output 1 carries input 3.
MatrixSnapshot routes(MatrixRow row) {
    return MatrixSnapshot{row};
}

// Type and number are the same for all targets, so two of them differ just in what the caller
// passes: address or link.
DeviceTarget target_at(const char* address, LinkKind link) {
    DeviceRecord record;
    record.set_address_text(address);
    record.device_type = 0x82;
    record.device_number = 1;
    return {record, link};
}

// ---- Undo history -----------------------------------------------------------------

TEST(UndoHistory, KeepsChangesOnlyAndMovesStepsAcrossOnlyWhenTold) {
    UndoHistory h;
    const DeviceTarget unit = target_at("10.0.0.5", LinkKind::Network);
    h.record({unit, routes({1, 2, 3, 4, 5, 6, 7, 8}), routes({1, 2, 3, 4, 5, 6, 7, 8}), "a take"});
    EXPECT_EQ(h.undo_count(), 0u) << "a take that changed nothing is no step";

    // Two chained steps: output 1 goes from input 1 to 3, then output 2 from input 2 to 3. Each
    // step starts where the one before ended, as real takes do.
    h.record({unit, routes({1, 2, 3, 4, 5, 6, 7, 8}), routes({3, 2, 3, 4, 5, 6, 7, 8}), "a take"});
    h.record({unit, routes({3, 2, 3, 4, 5, 6, 7, 8}), routes({3, 3, 3, 4, 5, 6, 7, 8}), "a take"});
    ASSERT_NE(h.next_undo(), nullptr);
    // The next undo is the newest step, whose earlier state has input 2 on output 2. Index 1 is
    // output 2.
    EXPECT_EQ(std::get<MatrixSnapshot>(h.next_undo()->before).routes[1], 2);
    EXPECT_EQ(h.next_redo(), nullptr);

    // Looking is not undoing: a failed undo leaves the step in place.
    EXPECT_EQ(h.undo_count(), 2u);
    h.mark_undone();
    EXPECT_EQ(h.undo_count(), 1u);
    ASSERT_NE(h.next_redo(), nullptr);
    EXPECT_EQ(std::get<MatrixSnapshot>(h.next_redo()->after).routes[1], 3);
    h.mark_redone();
    EXPECT_EQ(h.undo_count(), 2u);
    EXPECT_EQ(h.redo_count(), 0u);

    // A new change after an undo drops what could have been redone.
    h.mark_undone();
    // One of two steps was undone, so one remains; the new one makes two again, and the undone
    // step is gone from the redo side.
    h.record({unit, routes({3, 2, 3, 4, 5, 6, 7, 8}), routes({3, 2, 8, 4, 5, 6, 7, 8}), "a take"});
    EXPECT_EQ(h.redo_count(), 0u);
    EXPECT_EQ(h.undo_count(), 2u);
    // Marking with nothing on either side does nothing.
    h.clear();
    h.mark_undone();
    h.mark_redone();
    EXPECT_EQ(h.undo_count() + h.redo_count(), 0u);
}

// With a limit of 2, the steps to inputs 2, 3 and 4 leave the last two. Once both are undone, the
// next redo is the older survivor, the step to input 3.
TEST(UndoHistory, DropsTheOldestStepAtItsLimit) {
    UndoHistory h(2);
    const DeviceTarget unit = target_at("10.0.0.5", LinkKind::Network);
    for (std::uint8_t input = 2; input <= 4; ++input) {
        h.record({unit, routes({1, 2, 3, 4, 5, 6, 7, 8}), routes({input, 2, 3, 4, 5, 6, 7, 8}),
                  "a take"});
    }
    ASSERT_EQ(h.undo_count(), 2u);
    h.mark_undone();
    h.mark_undone();
    EXPECT_EQ(std::get<MatrixSnapshot>(h.next_redo()->after).routes[0], 3)
        << "the step to input 2 was the oldest and went";
}

// Address, link and device number each suffice to make two targets different, and a target without
// a record does not match one that has it.
TEST(UndoHistory, SameDeviceComparesRecordAndLink) {
    const DeviceTarget a = target_at("10.0.0.5", LinkKind::Network);
    EXPECT_TRUE(same_device(a, target_at("10.0.0.5", LinkKind::Network)));
    EXPECT_FALSE(same_device(a, target_at("10.0.0.6", LinkKind::Network)));
    EXPECT_FALSE(same_device(a, target_at("10.0.0.5", LinkKind::Serial)));
    DeviceTarget other_number = a;
    other_number.device->device_number = 2;
    EXPECT_FALSE(same_device(a, other_number));
    EXPECT_FALSE(same_device(a, DeviceTarget{std::nullopt, LinkKind::Network}));
}

// ---- Labels that follow routes -------------------------------------------------------

constexpr MatrixRow kStraight = {1, 2, 3, 4, 5, 6, 7, 8};

// Each tie is {window, output}: {4, 2} makes window 4 show the name of whichever input output 2
// carries. Expected labels are {window, text}, in the order of the ties.
struct LabelCase {
    const char* name;
    MatrixRow before;
    MatrixRow after;
    std::vector<LabelTie> ties;
    std::vector<WindowLabel> expected;
};

// gtest finds this by argument lookup and prints the case name in failures in place of the
// struct's raw bytes. It has to stay in the same namespace as the struct.
void PrintTo(const LabelCase& c, std::ostream* os) {
    *os << c.name;
}

class LabelsDue : public testing::TestWithParam<LabelCase> {};

// The windows were told the labels of `before`; the routes are now `after`.
TEST_P(LabelsDue, GivesOneLabelPerTiedWindowWhoseOutputChanged) {
    const LabelCase& c = GetParam();
    // Names are stored from index 0, so names[2] belongs to input 3. Input 7's long name tests the
    // cut: sixteen units keep "A NAME LONGER TH".
    InputNames names = default_input_names();
    names[2] = "CAM 3";
    names[5] = "摄像机六号";
    names[6] = "A NAME LONGER THAN SIXTEEN";
    LabelsSent sent{};
    // Builds the memory of told labels from the earlier routes, one slot per window from index 0.
    // This relies on labels_for_routes leaving out ties to window 0 or 17, as the subtraction
    // would otherwise leave the array.
    for (const WindowLabel& told : labels_for_routes(c.before, c.ties, names))
        sent[told.window - 1u] = told.text;
    EXPECT_EQ(labels_due(c.after, c.ties, names, sent), c.expected);
}

// A window that was never told (a label that could not go out, a restart) is
// told on the next look at the routes, changed or not; one that shows its label
// already is not told again.
TEST(LabelsDue, AWindowNotYetToldIsToldWithoutARouteChange) {
    // Window 4 already shows "IN 2", the input on output 2, so just window 9 is due. Once its text
    // is filled in as well, the same call has nothing to give.
    LabelsSent sent{};
    sent[3] = u"IN 2";
    const std::vector<WindowLabel> expected = {{9, u"IN 5"}};
    EXPECT_EQ(labels_due(kStraight, {{4, 2}, {9, 5}}, default_input_names(), sent), expected);
    sent[8] = u"IN 5";
    EXPECT_TRUE(labels_due(kStraight, {{4, 2}, {9, 5}}, default_input_names(), sent).empty());
    // A window tied twice takes its first tie.
    EXPECT_EQ(labels_due(kStraight, {{9, 5}, {9, 6}}, default_input_names(), LabelsSent{}),
              expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, LabelsDue,
    testing::Values(
        LabelCase{"TiedOutputChanged", kStraight, {1, 3, 3, 4, 5, 6, 7, 8},
                  {{4, 2}}, {{4, u"CAM 3"}}},
        LabelCase{"UntiedOutputChangedNothing", kStraight, {1, 3, 3, 4, 5, 6, 7, 8},
                  {{4, 1}, {5, 3}}, {}},
        LabelCase{"TwoWindowsOnOneOutputInTieOrder", kStraight, {1, 6, 3, 4, 5, 6, 7, 8},
                  {{12, 2}, {3, 2}}, {{12, u"摄像机六号"}, {3, u"摄像机六号"}}},
        LabelCase{"OneToAllMovesEveryTiedWindow", kStraight, {3, 3, 3, 3, 3, 3, 3, 3},
                  {{1, 1}, {2, 3}, {16, 8}}, {{1, u"CAM 3"}, {16, u"CAM 3"}}},
        LabelCase{"DefaultNameAndCutToSixteenUnits", kStraight, {1, 2, 3, 4, 5, 6, 1, 7},
                  {{7, 7}, {8, 8}}, {{7, u"IN 1"}, {8, u"A NAME LONGER TH"}}},
        LabelCase{"UnknownRouteLeavesTheWindow", kStraight, {1, 2, 3, 4, 5, 6, 7, 0},
                  {{8, 8}}, {}},
        LabelCase{"TiesOutOfRangeAreSkipped", kStraight, {2, 2, 3, 4, 5, 6, 7, 8},
                  {{0, 1}, {17, 1}, {5, 9}, {5, 0}, {6, 1}}, {{6, u"IN 2"}}}));
// clang-format on

TEST(LabelsForRoutes, GivesEveryTiedWindowItsCurrentInput) {
    // Labels come in tie order, not window order, and the tie to output 9 is dropped because
    // outputs end at 8.
    const std::vector<WindowLabel> expected = {{2, u"IN 8"}, {1, u"IN 1"}};
    EXPECT_EQ(labels_for_routes({1, 2, 3, 4, 5, 6, 7, 8}, {{2, 8}, {1, 1}, {3, 9}},
                                default_input_names()),
              expected);
    // The byte C3 opens a two-byte UTF-8 sequence, but 28 cannot continue one. Such a name gives
    // no label at all, not a damaged one.
    InputNames names = default_input_names();
    names[0] = "\xC3\x28";  // not UTF-8
    EXPECT_TRUE(labels_for_routes(kStraight, {{1, 1}}, names).empty());
}

// Labels move when there is a multiviewer, at least one tie, and a switcher whose address fits.
// The object is changed step by step, so each expectation depends on the lines above it.
TEST(LabelTiesFollow, OnlyTheTiedSwitcherMovesLabels) {
    LabelTies ties;
    ties.ties = {{1, 1}};
    const auto switcher = std::optional(target_at("10.0.0.5", LinkKind::Network));
    EXPECT_FALSE(ties_follow(ties, switcher)) << "no multiviewer chosen";
    ties.multiviewer = {DeviceRecord{}, LinkKind::Serial};
    EXPECT_TRUE(ties_follow(ties, switcher)) << "an empty address follows any switcher";
    ties.switcher_address = "10.0.0.5";
    EXPECT_TRUE(ties_follow(ties, switcher));
    ties.switcher_address = "10.0.0.6";
    EXPECT_FALSE(ties_follow(ties, switcher));
    // Without a selected switcher there is nothing to compare with the stored address, so the ties
    // do not follow.
    EXPECT_FALSE(ties_follow(ties, std::nullopt));
    ties.switcher_address.clear();
    ties.ties.clear();
    EXPECT_FALSE(ties_follow(ties, switcher)) << "no ties";
}

// ---- Preset files ------------------------------------------------------------------

TEST(PresetFile, RoundTripsRoutesNamesAndTies) {
    Preset p;
    // Output 4 has route 0, the value for an unknown route. It must come back as 0 and not be
    // refused or replaced by a default.
    p.snapshot = routes({3, 3, 1, 0, 5, 6, 7, 8});
    // Names and ties are optional parts of a preset and have to be set before they are written to.
    // The two names changed are the first and the last, one plain and one outside ASCII.
    p.names = default_input_names();
    (*p.names)[0] = "CAM 1";
    (*p.names)[7] = "摄像机";
    p.ties.emplace();
    p.ties->switcher_address = "10.0.0.5";
    p.ties->multiviewer = {DeviceRecord{}, LinkKind::Serial};
    p.ties->multiviewer.device->device_type = 0xA1;
    p.ties->ties = {{4, 2}, {16, 8}};

    const std::string text = preset_json(p);
    const LoadedPreset back = parse_preset(text);
    ASSERT_TRUE(back.preset) << back.message;
    EXPECT_EQ(std::get<MatrixSnapshot>(back.preset->snapshot),
              std::get<MatrixSnapshot>(p.snapshot));
    EXPECT_EQ(back.preset->names, p.names);
    ASSERT_TRUE(back.preset->ties);
    EXPECT_EQ(back.preset->ties->switcher_address, "10.0.0.5");
    EXPECT_EQ(back.preset->ties->ties, p.ties->ties);
    EXPECT_TRUE(same_device(back.preset->ties->multiviewer, p.ties->multiviewer));
    // Still a backup file: the backup reader takes it as it is.
    EXPECT_TRUE(backup::parse_matrix_snapshot(text).snapshot);

    // The ties alone, as a switcher's set-up keeps them.
    const auto ties = parse_label_ties(label_ties_json(*p.ties));
    ASSERT_TRUE(ties);
    EXPECT_EQ(ties->ties, p.ties->ties);
    std::string problem;
    // An array where an object is expected is refused, and the text put into the second argument
    // names the key at fault.
    EXPECT_FALSE(parse_label_ties("[1]", &problem));
    EXPECT_NE(problem.find("label_ties"), std::string::npos);
}

// A preset holds either kind of snapshot, so the stored kind must choose the right alternative
// when it is read back. std::get throws if the other one was chosen.
TEST(PresetFile, RoundTripsAMultiviewerAndReadsAPlainBackupWithoutNamesOrTies) {
    Preset p;
    p.snapshot = test::busy_multiview();
    const LoadedPreset back = parse_preset(preset_json(p));
    ASSERT_TRUE(back.preset) << back.message;
    EXPECT_EQ(std::get<backup::MultiviewSnapshot>(back.preset->snapshot), test::busy_multiview());
    EXPECT_FALSE(back.preset->ties);

    // A preset saved before names and ties existed has none: a recall must not
    // take "IN 1".."IN 8" for names the operator chose.
    const LoadedPreset plain = parse_preset(backup::matrix_snapshot_json(routes(kStraight)));
    ASSERT_TRUE(plain.preset) << plain.message;
    EXPECT_FALSE(plain.preset->names);
    EXPECT_FALSE(plain.preset->ties);
}

// A preset text that must be refused, with a fragment the message has to contain so that the
// operator can tell which part is wrong.
struct BadPreset {
    const char* name;
    std::string text;
    const char* message_part;
};

void PrintTo(const BadPreset& c, std::ostream* os) {
    *os << c.name;
}

class PresetRefusals : public testing::TestWithParam<BadPreset> {};

TEST_P(PresetRefusals, SayWhatIsWrong) {
    const LoadedPreset loaded = parse_preset(GetParam().text);
    EXPECT_FALSE(loaded.preset);
    EXPECT_NE(loaded.message.find(GetParam().message_part), std::string::npos) << loaded.message;
}

// Puts one more member into a valid backup by cutting at the last closing brace and closing the
// object again. The argument must be a complete "key": value pair, and the backup object must not
// be empty, because a comma is written before it.
std::string with(const std::string& extra) {
    std::string text = backup::matrix_snapshot_json(routes(kStraight));
    const std::size_t close = text.rfind('}');
    return text.substr(0, close) + "," + extra + "}";
}

// Apart from the first two, the cases add a single bad member to a valid backup, so the refusal
// can come from nothing else. Window 17 and output 9 are the first values past their ranges.
INSTANTIATE_TEST_SUITE_P(
    Table, PresetRefusals,
    testing::Values(
        BadPreset{"NotJson", "{", "not JSON"},
        BadPreset{"NotABackup", "{\"kind\": \"shopping\", \"version\": 1}", "\"shopping\""},
        BadPreset{"SevenNames", with(R"("input_names": ["a","b","c","d","e","f","g"])"),
                  "input_names"},
        BadPreset{"NameNotText", with(R"("input_names": [1,"b","c","d","e","f","g","h"])"),
                  "input_names"},
        BadPreset{"WindowSeventeen",
                  with(R"("label_ties": {"switcher": "", "ties": [{"window": 17, "output": 1}]})"),
                  "label_ties"},
        BadPreset{"OutputNine",
                  with(R"("label_ties": {"switcher": "", "ties": [{"window": 1, "output": 9}]})"),
                  "label_ties"},
        BadPreset{"BadLink", with(R"("label_ties": {"switcher": "", "ties": [],
                  "multiviewer": {"link": "radio", "address": "", "type": 161, "number": 0}})"),
                  "label_ties"}));

// A reserved Windows name counts by the part before the first dot, with trailing spaces ignored:
// "COM1.old" and "con .old" are refused, while "Studio.CON" is fine. A port name has exactly one
// digit after it, and superscript digits count as digits, so "COM²" is refused but "COM10" and
// "COM¹¹" are ordinary files.
TEST(PresetFile, NamesAFileOnlyForASafeName) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"Show A", "Show A.json"},
        {"演播室 2", "演播室 2.json"},
        {"", std::nullopt},
        {".hidden", std::nullopt},
        {"a/b", std::nullopt},
        {"a\\b", std::nullopt},
        {"tab\there", std::nullopt},
        {" padded", std::nullopt},
        {std::string(65, 'x'), std::nullopt},
        // Device names on Windows, in any case and with any extension.
        {"CON", std::nullopt},
        {"nul", std::nullopt},
        {"Aux", std::nullopt},
        {"PRN", std::nullopt},
        {"com3", std::nullopt},
        {"LPT9", std::nullopt},
        {"COM0", std::nullopt},
        {"COM1.old", std::nullopt},
        {"con .old", std::nullopt},
        {"COM\u00B2", std::nullopt},
        // Names that only begin like one are files.
        {"CONSOLE", "CONSOLE.json"},
        {"COM10", "COM10.json"},
        {"COMA", "COMA.json"},
        {"COM\u00B9\u00B9", "COM\u00B9\u00B9.json"},
        {"NUL 2", "NUL 2.json"},
        {"Studio.CON", "Studio.CON.json"},
    };
    for (const auto& [name, file] : cases) {
        EXPECT_EQ(preset_file_name(name), file) << name;
    }
}

// ---- Operations against the simulator on memory links ---------------------------------

// A switcher on the network at 10.0.0.5 and a multiviewer on the serial line,
// windows 4 and 9 tied to outputs 2 and 5.
class PresetOps : public testing::Test, protected test::MemoryRig {
protected:
    // Ends with a session that knows the straight routes, an open serial line and an empty network
    // log, so that tests see their own traffic alone. No label has been sent at this point. The
    // checks are EXPECT and not ASSERT because a fatal assertion returns from the function, which
    // gtest does not support in a constructor.
    PresetOps() {
        // The simulated devices are shared with the links, so a test can change or inspect a
        // device from outside while the panel talks to it.
        switcher = std::make_shared<sim::Device>(sim::MatrixDevice{});
        multiviewer = std::make_shared<sim::Device>(sim::MultiviewerDevice{});
        network.attach(switcher, kSwitcherAddress);
        line.attach(multiviewer);
        // The listed address must be the one the switcher is attached to above, or the session
        // would find nobody there.
        list_device("10.0.0.5", 0x82, 0x01);
        EXPECT_TRUE(links.serial.port().open_port("memory", 115200));
        EXPECT_EQ(read_routes(session()), AskOutcome::Taken);
        network.sent.clear();
        state.m_input_names.names[2] = "CAM 3";
        presets.ties.multiviewer = {DeviceRecord{}, LinkKind::Serial};
        presets.ties.ties = {{4, 2}, {9, 5}};
    }

    // The panel as the window hands it to presets, undo and labels.
    PresetDesk desk() {
        // Session and device kind are worked out when the desk is built. Each operation therefore
        // builds a new desk, so that a changed device list or link takes effect in the next step.
        return PresetDesk{sessions,
                          selected_session(state, sessions),
                          selected_device_kind(state) == DeviceKind::Matrix,
                          state.m_input_names,
                          state.matrix_page,
                          state.multiview_page,
                          {}};
    }

    // Returns the texts sent since the last call and empties the log, so calling it also serves to
    // discard traffic a test does not care about.
    std::vector<std::string> texts_sent() {
        std::vector<std::string> out;
        for (const auto& s : network.sent) {
            out.emplace_back(s.bytes.begin(), s.bytes.end());
        }
        network.sent.clear();
        return out;
    }
    // The routes the simulated switcher really has, as opposed to what the session believes.
    MatrixRow switcher_routes() { return switcher->matrix()->routes; }
    ApplyResult recall(const MatrixRow& row) {
        PresetDesk d = desk();
        return recall_matrix(presets, d, keys, routes(row), "recall").result;
    }
    // The view is a parameter so that a test can pass null, which stands for the matrix page not
    // being the one on show.
    ApplyOutcome undo_with(MatrixView* view) {
        PresetDesk d = desk();
        return undo(presets, d, view, nullptr);
    }
    ApplyResult undo_step() { return undo_with(&keys).result; }
    ApplyResult redo_step() {
        PresetDesk d = desk();
        return redo(presets, d, &keys, nullptr).result;
    }
    // Compares the session's known routes and the current names with what the windows were last
    // told, and sends the difference. It sends no query of its own to learn routes; tests call
    // read_routes first.
    LabelSend follow() {
        PresetDesk d = desk();
        return follow_routes(presets, d);
    }

    std::shared_ptr<sim::Device> switcher;
    std::shared_ptr<sim::Device> multiviewer;
    NoKeys keys;
    PresetSession presets;
};

TEST_F(PresetOps, RecallSendsOnlyWhatDiffersAndUndoRedoPutItBack) {
    // From straight routes, outputs 1, 2 and 5 differ. They are grouped by input, lowest first:
    // input 3 to outputs 2 and 5 is "3V2,5.", input 8 to output 1 is "8V1.".
    EXPECT_EQ(recall({8, 3, 3, 4, 3, 6, 7, 8}), ApplyResult::Sent);
    EXPECT_EQ(texts_sent(), (std::vector<std::string>{"3V2,5.", "8V1."}));
    EXPECT_EQ(switcher_routes(), (MatrixRow{8, 3, 3, 4, 3, 6, 7, 8}));

    // A recall that matches the current routes sends nothing and adds no step, which is why the
    // undo below still reverts the first recall.
    EXPECT_EQ(recall({8, 3, 3, 4, 3, 6, 7, 8}), ApplyResult::NoChange);
    EXPECT_TRUE(texts_sent().empty());

    EXPECT_EQ(undo_step(), ApplyResult::Sent);
    // Only the three outputs the recall moved go back, one text per input.
    EXPECT_EQ(texts_sent(), (std::vector<std::string>{"1V1.", "2V2.", "5V5."}));
    EXPECT_EQ(switcher_routes(), kStraight);
    EXPECT_EQ(session().switcher.routes, kStraight) << "the switcher's known routes follow";

    EXPECT_EQ(redo_step(), ApplyResult::Sent);
    EXPECT_EQ(texts_sent(), (std::vector<std::string>{"3V2,5.", "8V1."}));
    // One step was recorded, undone and redone, so the redo side is empty now.
    EXPECT_EQ(redo_step(), ApplyResult::NothingToUndo);
}

TEST_F(PresetOps, UndoRefusesAnotherUnitOrPageAndKeepsTheStep) {
    ASSERT_EQ(recall({2, 2, 3, 4, 5, 6, 7, 8}), ApplyResult::Sent);
    texts_sent();
    // The refusals are tried one after the other on the same step, which must still be there at
    // the end.
    EXPECT_EQ(undo_with(nullptr).result, ApplyResult::WrongPage);
    state.m_device_list[0].set_address_text("10.0.0.6");
    EXPECT_EQ(undo_step(), ApplyResult::OtherDevice);
    EXPECT_TRUE(texts_sent().empty());
    EXPECT_EQ(presets.history.undo_count(), 1u);
}

// LOCK holds for undo, redo and recall: nothing is sent, the step stays, and
// the operator is told why.
TEST_F(PresetOps, LockHoldsUndoRedoAndRecall) {
    ASSERT_EQ(recall({2, 2, 3, 4, 5, 6, 7, 8}), ApplyResult::Sent);
    texts_sent();
    // The click toggles LOCK: this one turns it on, the second one further down turns it off
    // again.
    on_lock_click(state.matrix_page, keys);
    const ApplyOutcome refused = undo_with(&keys);
    EXPECT_EQ(refused.result, ApplyResult::Locked);
    EXPECT_EQ(outcome_sentence(refused, "Undo"), "LOCK is on: nothing was sent");
    EXPECT_EQ(recall(kStraight), ApplyResult::Locked);
    EXPECT_TRUE(texts_sent().empty());
    EXPECT_EQ(presets.history.undo_count(), 1u);
    EXPECT_LE(state.matrix_page.m_matrix_input, 8) << "no key outside 1..8 is ever left selected";

    on_lock_click(state.matrix_page, keys);
    EXPECT_EQ(undo_step(), ApplyResult::Sent);
    // The recall changed output 1 alone, since output 2 already carried input 2, so the undo is a
    // single text.
    EXPECT_EQ(texts_sent(), (std::vector<std::string>{"1V1."}));
}

// Another controller moved output 2 after the recall, and the watch saw it: the
// undo puts back output 1 only and names output 2.
TEST_F(PresetOps, UndoLeavesAnOutputChangedSinceAloneAndNamesIt) {
    ASSERT_EQ(recall({3, 3, 3, 4, 5, 6, 7, 8}), ApplyResult::Sent);
    texts_sent();
    sim::MatrixDevice other;
    // The recall moved outputs 1 and 2 to input 3; now output 2 carries 7. An output is put back
    // if it still carries what the step gave it, which holds for output 1 but not for output 2.
    other.routes = {3, 7, 3, 4, 5, 6, 7, 8};
    switcher->set_state(other);
    // The session has to learn the change before the undo can respect it. The log is cleared
    // afterwards to drop the query itself.
    ASSERT_EQ(read_routes(session()), AskOutcome::Taken);
    network.sent.clear();

    const ApplyOutcome outcome = undo_with(&keys);
    EXPECT_EQ(outcome.result, ApplyResult::Sent);
    EXPECT_EQ(texts_sent(), (std::vector<std::string>{"1V1."}));
    EXPECT_EQ(switcher_routes(), (MatrixRow{1, 7, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(outcome_sentence(outcome, "Undo"),
              "Undo recall: sent; left alone: output 2 (changed since: it carries input 7 now)");
    // Even an undo that left an output alone counts as done and moves the step to the redo side.
    EXPECT_EQ(presets.history.redo_count(), 1u);
}

TEST_F(PresetOps, ATakeMovesTheTiedLabelsWithExactlyTheirFrames) {
    // Must be taken before the apply: the later call needs the old routes to record the step, and
    // after the apply the session holds the new ones.
    const MatrixSnapshot before = backup::matrix_snapshot_of(session().switcher);
    // The order of a take: choose the input, then the outputs, then apply. Here input 3 goes to
    // outputs 2 and 5, the two outputs that have tied windows.
    on_input_click(state.matrix_page, keys, 3, true);
    on_output_click(state.matrix_page, keys, 2, true);
    on_output_click(state.matrix_page, keys, 5, true);
    on_apply_click(state.matrix_page, session(), keys);
    line.written.clear();
    PresetDesk d = desk();
    matrix_routes_changed(presets, d, before);

    // One frame per window, in tie order, with the window number as 04 and 09. The text is UTF-16
    // with the low byte first, so "CAM 3" begins 43 00 41 00. The third byte from the end differs
    // by 5 between the frames, just as the window numbers do.
    EXPECT_EQ(to_hex(line.written),
              "A5 6C 26 00 00 00 00 00 00 00 00 00 00 00 00 00 1E 04 01 00 01 00 01 00 01"
              " 43 00 41 00 4D 00 20 00 33 00 81 02 AE"
              " A5 6C 26 00 00 00 00 00 00 00 00 00 00 00 00 00 1E 09 01 00 01 00 01 00 01"
              " 43 00 41 00 4D 00 20 00 33 00 86 02 AE");
    EXPECT_EQ(multiviewer->multiviewer()->umd_text[3], u"CAM 3");
    EXPECT_EQ(multiviewer->multiviewer()->umd_text[8], u"CAM 3");
    EXPECT_EQ(presets.history.undo_count(), 1u);

    // Undoing the take moves the labels back with the routes.
    line.written.clear();
    // Outputs 2 and 5 return to inputs 2 and 5, which have their default names, so the labels
    // become "IN 2" and "IN 5".
    EXPECT_EQ(undo_step(), ApplyResult::Sent);
    EXPECT_EQ(multiviewer->multiviewer()->umd_text[3], u"IN 2");
    EXPECT_EQ(multiviewer->multiviewer()->umd_text[8], u"IN 5");
    EXPECT_TRUE(messages.shown.empty());
}

// The routes learned behind the panel's back move the labels too, and a label
// that could not go out goes once the line is back.
TEST_F(PresetOps, LabelsFollowWhatTheSwitcherReportsAndComeBackWithTheLine) {
    // Nothing has been told yet, so the first look sends both windows their labels although no
    // route changed.
    ASSERT_EQ(follow(), LabelSend::Sent);
    line.written.clear();
    sim::MatrixDevice other;
    other.routes = {1, 3, 3, 4, 5, 6, 7, 8};
    switcher->set_state(other);
    // Closing the serial port cuts off the multiviewer alone. The switcher is on the network, so
    // its new routes can still be read.
    links.serial.port().close_port(0);
    ASSERT_EQ(read_routes(session()), AskOutcome::Taken);
    // The label for window 4 is due but cannot go out. It must not be remembered as sent, or the
    // window would keep the old text once the line is open again.
    EXPECT_EQ(follow(), LabelSend::LinkClosed);
    EXPECT_TRUE(line.written.empty());

    ASSERT_TRUE(links.serial.port().open_port("memory", 115200));
    EXPECT_EQ(multiviewer_link_back(presets, sessions, {DeviceRecord{}, LinkKind::Serial}),
              LabelSend::Sent);
    EXPECT_EQ(multiviewer->multiviewer()->umd_text[3], u"CAM 3");
    EXPECT_EQ(multiviewer->multiviewer()->umd_text[8], u"IN 5") << "every tied window, once";
    line.written.clear();
    // The labels that went out when the line returned are now remembered, so another look finds
    // nothing due.
    EXPECT_EQ(follow(), LabelSend::NothingToSend);
    EXPECT_TRUE(line.written.empty());

    // A new name for an input a window shows is sent when the names change.
    state.m_input_names.names[4] = "Studio";
    // Output 5 still carries input 5, whose name is at index 4. The comparison is by label text,
    // so a new name makes window 9 due without any route change.
    EXPECT_EQ(follow(), LabelSend::Sent);
    EXPECT_EQ(multiviewer->multiviewer()->umd_text[8], u"Studio");
}

TEST_F(PresetOps, AClosedLineSendsNoLabelAndIsSaidOnceUntilLabelsGoAgain) {
    links.serial.port().close_port(0);
    // Both recalls change output 2 and so have a label to send to window 4, yet they leave one
    // message between them. The closed label line does not make the recall fail.
    for (MatrixRow row : {MatrixRow{1, 3, 3, 4, 5, 6, 7, 8}, MatrixRow{1, 4, 3, 4, 4, 6, 7, 8}}) {
        EXPECT_EQ(recall(row), ApplyResult::Sent) << "the routes themselves go over the network";
    }
    EXPECT_TRUE(line.written.empty());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, kLabelsLinkClosed);
    EXPECT_FALSE(messages.shown[0].is_error);

    ASSERT_TRUE(links.serial.port().open_port("memory", 115200));
    // The windows have not been told anything so far, so going back to straight routes still sends
    // their labels. That success is what allows the message to be shown again.
    EXPECT_EQ(recall(kStraight), ApplyResult::Sent);
    EXPECT_FALSE(line.written.empty());
    links.serial.port().close_port(0);
    // Sends input 3 to all outputs, so both tied windows are due while the line is closed again.
    EXPECT_EQ(recall({3, 3, 3, 3, 3, 3, 3, 3}), ApplyResult::Sent);
    EXPECT_EQ(messages.shown.size(), 2u) << "said again after labels went out in between";
}

}  // namespace
}  // namespace kv::presets
