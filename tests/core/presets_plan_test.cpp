#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backup/set_commands.h"
#include "backup_support.h"
#include "presets/setup_changes.h"
#include "presets/step_plan.h"

namespace kv::presets::plan_tests {
namespace {

using backup::MultiviewSnapshot;

std::vector<std::string> described(const MatrixRow& wanted) {
    std::vector<std::string> out;
    for (const auto& command : plan_commands(wanted))
        out.push_back(backup::describe(command));
    return out;
}

// ---- A switcher's undo and redo ----------------------------------------------------

struct StepCase {
    const char* name;
    MatrixRow known;  // what the panel last learned
    MatrixRow from;   // the side of the step the unit is on
    MatrixRow to;     // the side it goes back (or forth) to
    std::vector<std::string> commands;
    std::vector<OutputLeftAlone> left_alone;
};

void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name;
}

class MatrixStep : public testing::TestWithParam<StepCase> {};

TEST_P(MatrixStep, SendsOnlyWhatTheStepChangedAndLeavesWhatChangedSince) {
    const StepCase& c = GetParam();
    const MatrixPlan plan = plan_matrix_step(c.known, c.from, c.to);
    EXPECT_EQ(described(plan.wanted), c.commands);
    EXPECT_EQ(plan.left_alone, c.left_alone);
}

constexpr MatrixRow kOwn = {1, 2, 3, 4, 5, 6, 7, 8};
constexpr MatrixRow kAllTwo = {2, 2, 2, 2, 2, 2, 2, 2};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, MatrixStep,
    testing::Values(
        // ONE TO ONE, then input 3 to outputs 1 and 2: undo puts back 1 and 2 only,
        // however the other six stand, and never with one text for all.
        StepCase{"TakeAfterOneToOneUndone", {3, 3, 3, 4, 5, 2, 7, 8}, {3, 3, 3, 4, 5, 6, 7, 8},
                 kOwn, {"input 1 to output 1", "input 2 to output 2"}, {}},
        // ONE TO ALL from 2, then input 5 to outputs 3 and 4.
        StepCase{"TakeAfterOneToAllUndone", {2, 2, 5, 5, 2, 2, 2, 2}, {2, 2, 5, 5, 2, 2, 2, 2},
                 kAllTwo, {"input 2 to outputs 3, 4"}, {}},
        StepCase{"TakeRedone", kAllTwo, kAllTwo, {2, 2, 5, 5, 2, 2, 2, 2},
                 {"input 5 to outputs 3, 4"}, {}},
        // A step that set all eight outputs to one input is put back with one text.
        StepCase{"OneToAllRedoneOverEveryOutput", {3, 3, 3, 3, 3, 3, 3, 1}, {3, 3, 3, 3, 3, 3, 3, 1},
                 {8, 8, 8, 8, 8, 8, 8, 8}, {"input 8 to every output"}, {}},
        StepCase{"OneToOneUndoneOverEveryOutput", kOwn, kOwn, {8, 7, 6, 5, 4, 3, 2, 1},
                 {"input 1 to output 8", "input 2 to output 7", "input 3 to output 6",
                  "input 4 to output 5", "input 5 to output 4", "input 6 to output 3",
                  "input 7 to output 2", "input 8 to output 1"}, {}},
        StepCase{"EveryOutputBackOnItsOwnInput", {8, 7, 6, 5, 4, 3, 2, 1}, {8, 7, 6, 5, 4, 3, 2, 1},
                 kOwn, {"every input to its own output"}, {}},
        // Someone else moved output 2 since (the watch saw it): it stays, named.
        StepCase{"ChangedSinceIsLeftAlone", {3, 7, 3, 4, 5, 6, 7, 8}, {3, 3, 3, 4, 5, 6, 7, 8},
                 kOwn, {"input 1 to output 1"}, {{2, 7}}},
        // Already where the step goes: nothing to send, nothing to name.
        StepCase{"AlreadyThere", {1, 3, 3, 4, 5, 6, 7, 8}, {3, 3, 3, 4, 5, 6, 7, 8}, kOwn,
                 {"input 2 to output 2"}, {}},
        // A route nobody knew (0) is not sent.
        StepCase{"UnknownSideIsNotSent", {3, 3, 3, 4, 5, 6, 7, 8}, {3, 3, 3, 4, 5, 6, 7, 8},
                 {0, 2, 3, 4, 5, 6, 7, 8}, {"input 2 to output 2"}, {}},
        StepCase{"NothingChanged", kOwn, kOwn, kOwn, {}, {}}));
// clang-format on

TEST(MatrixRecall, SendsOnlyTheOutputsThatDifferFromWhatIsKnown) {
    // "Every output to its own input" where only two differ: two texts, not All#.
    EXPECT_EQ(described(plan_matrix_recall({1, 2, 3, 4, 5, 6, 8, 7}, kOwn).wanted),
              (std::vector<std::string>{"input 7 to output 7", "input 8 to output 8"}));
    EXPECT_EQ(
        described(plan_matrix_recall({1, 2, 3, 4, 5, 6, 7, 8}, {4, 4, 4, 4, 4, 4, 4, 4}).wanted),
        (std::vector<std::string>{"input 4 to outputs 1, 2, 3, 5, 6, 7, 8"}));
    EXPECT_EQ(described(plan_matrix_recall({2, 1, 4, 3, 6, 5, 8, 7}, kOwn).wanted),
              std::vector<std::string>{"every input to its own output"});
    EXPECT_TRUE(plan_matrix_recall(kOwn, {0, 0, 9, 4, 5, 6, 7, 8}).wanted == MatrixRow{})
        << "no input known, or none that exists, sends nothing";
}

TEST(MatrixRecall, DescribesWhatItLeftAlone) {
    EXPECT_EQ(describe_left_alone({{2, 7}, {6, 0}}),
              "output 2 (changed since: it carries input 7 now), output 6 (changed since)");
}

// ---- A multiviewer's undo, redo and recall -------------------------------------------

MultiviewSnapshot unit_with(std::uint8_t layout, std::uint8_t source_1, std::uint8_t lock) {
    MultiviewSnapshot s = test::busy_multiview();
    s.layout = layout;
    s.windows[0].source = source_1;
    s.lock = lock;
    return s;
}

std::vector<std::string> described(const MultiviewSnapshot& known, const MultiviewPlan& plan) {
    std::vector<std::string> out;
    for (const auto& command : plan_commands(known, plan))
        out.push_back(backup::describe(command));
    return out;
}

TEST(MultiviewStep, SendsOnlyTheFieldsTheStepChanged) {
    const MultiviewSnapshot before = unit_with(2, 5, 0);
    MultiviewSnapshot after = before;
    after.windows[0].source = 7;
    // Since the step, the layout and window 2's text changed on the unit.
    MultiviewSnapshot known = after;
    known.layout = 4;
    known.windows[1].umd_text = u"OTHER";
    const MultiviewPlan plan = plan_multiview_step(known, after, before);
    EXPECT_EQ(described(known, plan), std::vector<std::string>{"window 1 source 5"});
    EXPECT_TRUE(plan.left_out.empty());
}

TEST(MultiviewStep, LeavesAFieldChangedSinceAloneAndNamesIt) {
    const MultiviewSnapshot before = unit_with(2, 5, 0);
    MultiviewSnapshot after = before;
    after.windows[0].source = 7;
    after.border = before.border == 0 ? 1 : 0;
    MultiviewSnapshot known = after;
    known.windows[0].source = 9;
    const MultiviewPlan plan = plan_multiview_step(known, after, before);
    EXPECT_EQ(plan.left_out, std::vector<std::string>{"window 1 source (changed since)"});
    ASSERT_EQ(plan_commands(known, plan).size(), 1u);
    EXPECT_EQ(plan_commands(known, plan)[0].setting, backup::MultiviewSetting::Border);
}

// The unit is never unlocked: its layout stays while it is locked, and a step
// that turned the lock on is not undone.
TEST(MultiviewStep, NeverUnlocksTheUnit) {
    const MultiviewSnapshot before = unit_with(2, 5, 0);
    const MultiviewSnapshot after = unit_with(4, 5, 1);
    const MultiviewPlan plan = plan_multiview_step(after, after, before);
    EXPECT_TRUE(plan_commands(after, plan).empty());
    EXPECT_TRUE(plan.held_by_lock);
    EXPECT_EQ(plan.left_out,
              (std::vector<std::string>{"layout_windows (the unit is locked)",
                                        "lock off (recall and undo never unlock the unit)"}));

    // Redone onto the unlocked unit, the layout goes first and the lock last.
    const MultiviewPlan redo = plan_multiview_step(before, before, after);
    EXPECT_EQ(described(before, redo), (std::vector<std::string>{"layout 9 windows", "lock on"}));
    EXPECT_FALSE(redo.held_by_lock);
}

TEST(MultiviewRecall, TakesThePresetButNeverOpensTheLock) {
    const MultiviewSnapshot known = unit_with(2, 5, 1);
    MultiviewSnapshot preset = unit_with(6, 0, 0);
    preset.windows[2].umd_text = u"NEW";
    const MultiviewPlan plan = plan_multiview_recall(known, preset);
    EXPECT_EQ(plan.target.windows[0].source, 5) << "a source of 0 is none known: kept";
    EXPECT_EQ(described(known, plan), std::vector<std::string>{"window 3 UMD text \"NEW\""});
    EXPECT_EQ(plan.left_out.size(), 2u);
    const auto commands = plan_commands(known, plan);
    EXPECT_TRUE(std::none_of(commands.begin(), commands.end(), [](const auto& c) {
        return c.setting == backup::MultiviewSetting::Lock;
    })) << "no lock off, and no lock on around the change";
}

// ---- Steps in words ------------------------------------------------------------------

TEST(DescribeChange, NamesTheRoutesOrTheFields) {
    EXPECT_EQ(describe_change(backup::MatrixSnapshot{kOwn},
                              backup::MatrixSnapshot{{3, 3, 3, 4, 5, 5, 7, 8}}),
              "input 3 to outputs 1, 2; input 5 to output 6");
    EXPECT_EQ(describe_change(backup::MatrixSnapshot{kOwn}, backup::MatrixSnapshot{kAllTwo}),
              "input 2 to outputs 1, 3, 4, 5, 6, 7, 8");
    MultiviewSnapshot a = unit_with(2, 5, 0);
    MultiviewSnapshot b = a;
    b.windows[0].source = 7;
    EXPECT_EQ(describe_change(a, b), "window 1 source");
    for (auto& w : b.windows)
        w.umd_text = u"X";
    EXPECT_EQ(describe_change(a, b),
              "window 1 source, window 1 umd_text, window 2 umd_text and "
              "14 more");
}

// ---- A preset's names and ties, for the operator to choose ---------------------------

TEST(SetupChanges, ListOnlyWhatDiffersAsTheLabelsShowIt) {
    kv::InputNames mine;
    mine.names[5] = "Kamera 演播室";
    InputNames preset = default_input_names();
    preset[0] = "CAM 1";
    const std::vector<backup::FieldChange> names = {
        {"input 1 name", "\"IN 1\"", "\"CAM 1\""},
        {"input 6 name", "\"Kamera 演播室\"", "\"IN 6\""}};
    EXPECT_EQ(name_changes(mine, preset), names);
    EXPECT_TRUE(name_changes(kv::InputNames{}, default_input_names()).empty());

    LabelTies now;
    now.multiviewer = {DeviceRecord{}, LinkKind::Serial};
    now.ties = {{4, 2}};
    LabelTies theirs = now;
    theirs.switcher_address = "10.0.0.5";
    theirs.ties = {{4, 3}, {9, 5}};
    const std::vector<backup::FieldChange> ties = {{"switcher", "any switcher", "10.0.0.5"},
                                                   {"window 4 follows", "OUTPUT 2", "OUTPUT 3"},
                                                   {"window 9 follows", "none", "OUTPUT 5"}};
    EXPECT_EQ(tie_changes(now, theirs), ties);
    EXPECT_TRUE(tie_changes(now, now).empty());
}

TEST(SetupChanges, APresetsNamesBecomeTheOperatorsOnlyWhenTheyWouldBeAccepted) {
    InputNames preset = default_input_names();
    preset[2] = "CAM 3";
    std::string problem;
    const auto names = operator_names(preset, &problem);
    ASSERT_TRUE(names);
    EXPECT_EQ(names->names[2], "CAM 3");
    EXPECT_EQ(names->names[0], "") << "the default label leaves the input unnamed";

    preset[4] = "CAM 3";
    EXPECT_FALSE(operator_names(preset, &problem));
    EXPECT_EQ(problem, "input 3: Input 5 already has this name.");
}

}  // namespace
}  // namespace kv::presets::plan_tests
