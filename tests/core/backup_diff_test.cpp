/*
 * Checks how two device snapshots are compared, in two results: the list of fields that differ,
 * and the shortened list of commands that turns the first snapshot into the second. Both lists are
 * compared whole and in order, so a table row fixes the sequence as well as the content.
 * Multiviewer rows start from the factory state and edit each side, while matrix rows spell out
 * the eight routes. The two lists need not match one to one: a lock can be lifted and set again
 * without being a change, and several changes can share one command.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "backup/snapshot_diff.h"
#include "backup_support.h"

namespace kv::backup {
namespace {

using Edit = std::function<void(MultiviewSnapshot&)>;
using S = MultiviewSetting;

// Turning commands into their descriptions lets the tables state the expected commands in words,
// and a failed comparison prints them readably. Order and duplicates are kept.
std::vector<std::string> descriptions(const std::vector<MultiviewCommand>& commands) {
    std::vector<std::string> out;
    for (const auto& c : commands) {
        out.push_back(describe(c));
    }
    return out;
}

// The same for routing texts; the argument's type selects the overload, so both table tests read
// alike.
std::vector<std::string> descriptions(const std::vector<MatrixCommand>& commands) {
    std::vector<std::string> out;
    for (const auto& c : commands) {
        out.push_back(describe(c));
    }
    return out;
}

// ---- Multiviewer ------------------------------------------------------------

struct MultiviewRow {
    // Used as the test's name, so it may hold only letters, digits and underscores and must be
    // unique within the table.
    const char* name;
    // Changes a fresh factory snapshot in place, so a row states only what matters to it.
    Edit from;  // applied to the factory state
    Edit to;    // likewise
    // Field, old value and new value as they are shown to a user, not as the stored codes.
    std::vector<FieldChange> changes;
    std::vector<std::string> commands;
};

class MultiviewDiff : public testing::TestWithParam<MultiviewRow> {};

TEST_P(MultiviewDiff, ListsTheChangesAndTheCommandsThatMakeThem) {
    // Both sides start equal, so a difference can come only from the row's two edits.
    MultiviewSnapshot from = test::factory_multiview();
    MultiviewSnapshot to = test::factory_multiview();
    GetParam().from(from);
    GetParam().to(to);
    // The changes and the commands are computed by separate calls from the same pair, so a row can
    // expect one list to be empty and the other not.
    EXPECT_EQ(multiview_changes(from, to), GetParam().changes);
    EXPECT_EQ(descriptions(multiview_commands(from, to)), GetParam().commands);
}

// Leaves the factory state as it is: unlocked, 16 windows, 1080p60, with source 1 on window 1.
const Edit kSame = [](MultiviewSnapshot&) {};
// Used as the starting side where a unit must be unlocked before it takes other settings.
const Edit kLocked = [](MultiviewSnapshot& s) { s.lock = 1; };

// The rows also fix what is passed over: a target source of 0 counts as unknown and gives neither
// a change nor a command. Two equal locked snapshots give nothing either, because the lock is
// lifted only when there is something to send.
INSTANTIATE_TEST_SUITE_P(
    Table, MultiviewDiff,
    testing::Values(
        MultiviewRow{"Nothing", kSame, kSame, {}, {}},
        MultiviewRow{"LockedAndNothing", kLocked, kLocked, {}, {}},
        MultiviewRow{"UnitWideFields",
                     kSame,
                     [](MultiviewSnapshot& s) {
                         // The layout and the resolution are stored as codes: 1 is shown as 4
                         // windows and 8 as 720p50. The audio source is stored as its own number,
                         // 16.
                         s.layout = 1;
                         s.resolution = 8;
                         s.resolution_display = 1;
                         s.umd_display = 0;
                         s.audio_meter = 0;
                         s.audio_source = 16;
                         s.border = 0;
                     },
                     {{"layout_windows", "16", "4"},
                      {"resolution", "1080p60", "720p50"},
                      {"resolution_display", "off", "on"},
                      {"umd_display", "on", "off"},
                      {"audio_meter", "on", "off"},
                      {"audio_source", "1", "16"},
                      {"border", "on", "off"}},
                     {"layout 4 windows", "resolution 720p50", "resolution display on",
                      "UMD display off", "audio meter off", "audio source 16", "border off"}},
        MultiviewRow{"WindowFields",
                     kSame,
                     [](MultiviewSnapshot& s) {
                         // The array counts from 0 and the descriptions from 1, so windows[2] is
                         // reported as window 3.
                         s.windows[2].source = 9;
                         // Snapshots hold the text as UTF-16, while changes and commands show it
                         // as UTF-8 in quotes.
                         s.windows[4].umd_text = u"摄像机";
                         s.windows[15].resolution_back_color = 2;
                     },
                     {{"window 3 source", "3", "9"},
                      {"window 5 umd_text", "\"SDI 5\"", "\"摄像机\""},
                      {"window 16 resolution_back_color", "Black", "Red"}},
                     {"window 3 source 9", "window 5 UMD text \"摄像机\"",
                      "resolution background colour Red, window 16"}},
        MultiviewRow{"LockedUnitIsUnlockedFirstAndLockedLast",
                     kLocked,
                     [](MultiviewSnapshot& s) {
                         // Locked on both sides, so the lock is missing from the changes. The
                         // commands still need "lock off" before the layout and "lock on" after
                         // it, to end in the state the target asks for.
                         s.lock = 1;
                         // Layout code 0 is the single window, described as "layout 1 windows".
                         s.layout = 0;
                     },
                     {{"layout_windows", "16", "1"}},
                     {"lock off", "layout 1 windows", "lock on"}},
        MultiviewRow{"LockedUnitToUnlockedStaysUnlocked",
                     kLocked,
                     [](MultiviewSnapshot& s) { s.border = 0; },
                     {{"border", "on", "off"}, {"lock", "on", "off"}},
                     {"lock off", "border off"}},
        MultiviewRow{"OnlyTheLockOff", kLocked, kSame, {{"lock", "on", "off"}}, {"lock off"}},
        MultiviewRow{"LockedLastWhenTheFileLocks",
                     kSame,
                     [](MultiviewSnapshot& s) {
                         // The unit starts unlocked, so no "lock off" is sent. The change list
                         // names the lock before the window fields, but its command goes last;
                         // sent earlier, it would lock the unit ahead of the source change.
                         s.lock = 1;
                         s.windows[0].source = 2;
                     },
                     {{"lock", "off", "on"}, {"window 1 source", "1", "2"}},
                     {"window 1 source 2", "lock on"}},
        MultiviewRow{
            "OneColourForEveryWindowGoesOnce",
            kSame,
            [](MultiviewSnapshot& s) {
                // The target has one colour in all 16 windows and each of them differs from the
                // factory's White, so a single command for every window replaces 16.
                for (auto& w : s.windows) {
                    w.umd_text_color = 6;
                }
                // Only window 2 differs in this other colour field, so it gets a command of its
                // own and does not disturb the shared one.
                s.windows[1].umd_back_color = 4;
            },
            [] {
                // Builds the 17 expected changes: one text colour for each window, plus the
                // background of window 2.
                std::vector<FieldChange> c;
                for (int k = 1; k <= 16; ++k) {
                    c.push_back(
                        {"window " + std::to_string(k) + " umd_text_color", "White", "Yellow"});
                    // Changes are listed window by window, not field by field, so the background
                    // of window 2 comes right after its text colour and before window 3.
                    if (k == 2) {
                        c.push_back({"window 2 umd_back_color", "Black", "Green"});
                    }
                }
                return c;
            }(),
            {"UMD text colour Yellow, every window", "UMD background colour Green, window 2"}},
        MultiviewRow{"UniformColourWithOneWindowChangedGoesToThatWindow",
                     [](MultiviewSnapshot& s) { s.windows[8].umd_text_color = 1; },
                     kSame,
                     {{"window 9 umd_text_color", "Blue", "White"}},
                     {"UMD text colour White, window 9"}},
        MultiviewRow{
            "MixedColoursGoPerWindow",
            [](MultiviewSnapshot& s) {
                // Windows 1 and 2 must go back to White while window 4 becomes Magenta. The target
                // is not uniform, so a command for every window would be wrong and three separate
                // ones are expected. In the row before this one the target is uniform, but just
                // one window differs, so that window alone is named.
                s.windows[0].resolution_text_color = 1;
                s.windows[1].resolution_text_color = 1;
            },
            [](MultiviewSnapshot& s) { s.windows[3].resolution_text_color = 3; },
            {{"window 1 resolution_text_color", "Blue", "White"},
             {"window 2 resolution_text_color", "Blue", "White"},
             {"window 4 resolution_text_color", "White", "Magenta"}},
            {"resolution text colour White, window 1", "resolution text colour White, window 2",
             "resolution text colour Magenta, window 4"}},
        MultiviewRow{"UnknownSourceIsLeftAlone",
                     kSame,
                     [](MultiviewSnapshot& s) { s.windows[6].source = 0; },
                     {},
                     {}},
        MultiviewRow{"ColourPageChoicesAreNotTheUnits",
                     kSame,
                     [](MultiviewSnapshot& s) {
                         // Both fields are changed here and both lists stay empty: they are kept
                         // in the snapshot but are not settings to send to the unit.
                         s.umd_color_channel = 0;
                         s.resolution_color_window = 7;
                     },
                     {},
                     {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every command a restore can send, in the order it goes: the lock's two ends
// round the unit-wide settings, then sources, texts and colours.
TEST(MultiviewCommands, FromTheFactoryToABusyUnit) {
    const auto commands = multiview_commands(test::factory_multiview(), test::busy_multiview());
    // Stops here on an empty list, since front() and back() need at least one element.
    ASSERT_FALSE(commands.empty());
    // The first command is the layout and not "lock off", because the factory state is unlocked.
    EXPECT_EQ(describe(commands.front()), "layout 8 windows");
    EXPECT_EQ(describe(commands.back()), "lock on");
    std::size_t texts = 0;
    std::size_t sources = 0;
    // Counting by setting shows that each kind is sent once per window, 16 times, without tying
    // the test to the full list.
    for (const auto& c : commands) {
        texts += c.setting == S::UmdText ? 1 : 0;
        sources += c.setting == S::WindowSource ? 1 : 0;
    }
    EXPECT_EQ(texts, 16u);
    EXPECT_EQ(sources, 16u);
}

// ---- Matrix -----------------------------------------------------------------

struct MatrixRow_ {
    // The trailing underscore sets this type apart from MatrixRow, the type of the routes it
    // holds.
    const char* name;
    // Position gives the output and value the input, so {2, 2, 3, ...} puts outputs 1 and 2 on
    // input 2. A 0 means the route is not known.
    MatrixRow from;
    MatrixRow to;
    // An unknown starting route still counts as different and is shown as "0", as in {"output 1",
    // "0", "1"}.
    std::vector<FieldChange> changes;
    std::vector<std::string> commands;
};

class MatrixDiff : public testing::TestWithParam<MatrixRow_> {};

TEST_P(MatrixDiff, ListsTheChangesAndTheTextsThatMakeThem) {
    // The snapshots hold just the row's routes, so nothing else can add to either list.
    const MatrixSnapshot from{GetParam().from};
    const MatrixSnapshot to{GetParam().to};
    EXPECT_EQ(matrix_changes(from, to), GetParam().changes);
    EXPECT_EQ(descriptions(matrix_commands(from, to)), GetParam().commands);
}

// Changed outputs are grouped by their new input, in ascending order. From all 1 to {5, 2, 5, 1,
// 2, 5, 1, 8}, outputs 4 and 7 already match, which leaves input 2 to outputs 2 and 5, input 5 to
// outputs 1, 3 and 6, and input 8 to output 8. A target with one input throughout takes a single
// text, even if an output such as 3 has it already. The one-to-one text is used when two outputs
// return to their own inputs, but a lone output gets its own text. A target of 0 is skipped.
INSTANTIATE_TEST_SUITE_P(
    Table, MatrixDiff,
    testing::Values(
        MatrixRow_{"Nothing", {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}, {}, {}},
        MatrixRow_{"OneOutput",
                   {1, 2, 3, 4, 5, 6, 7, 8},
                   {1, 2, 3, 6, 5, 6, 7, 8},
                   {{"output 4", "4", "6"}},
                   {"input 6 to output 4"}},
        MatrixRow_{"OneInputEverywhere",
                   {1, 2, 3, 4, 5, 6, 7, 8},
                   {3, 3, 3, 3, 3, 3, 3, 3},
                   {{"output 1", "1", "3"},
                    {"output 2", "2", "3"},
                    {"output 4", "4", "3"},
                    {"output 5", "5", "3"},
                    {"output 6", "6", "3"},
                    {"output 7", "7", "3"},
                    {"output 8", "8", "3"}},
                   {"input 3 to every output"}},
        MatrixRow_{"EachInputItsOwnOutput",
                   {2, 2, 3, 4, 5, 6, 8, 8},
                   {1, 2, 3, 4, 5, 6, 7, 8},
                   {{"output 1", "2", "1"}, {"output 7", "8", "7"}},
                   {"every input to its own output"}},
        MatrixRow_{"OneOutputBackToItsOwn",
                   {1, 2, 3, 4, 5, 6, 7, 1},
                   {1, 2, 3, 4, 5, 6, 7, 8},
                   {{"output 8", "1", "8"}},
                   {"input 8 to output 8"}},
        MatrixRow_{
            "OneTextPerInputAscending",
            {1, 1, 1, 1, 1, 1, 1, 1},
            {5, 2, 5, 1, 2, 5, 1, 8},
            {{"output 1", "1", "5"},
             {"output 2", "1", "2"},
             {"output 3", "1", "5"},
             {"output 5", "1", "2"},
             {"output 6", "1", "5"},
             {"output 8", "1", "8"}},
            {"input 2 to outputs 2, 5", "input 5 to outputs 1, 3, 6", "input 8 to output 8"}},
        MatrixRow_{"UnknownRoutesAreLeftAlone",
                   {1, 2, 3, 4, 5, 6, 7, 8},
                   {0, 0, 0, 0, 0, 0, 0, 4},
                   {{"output 8", "8", "4"}},
                   {"input 4 to output 8"}},
        MatrixRow_{"FromAnUnknownRoute",
                   {0, 2, 3, 4, 5, 6, 7, 8},
                   {1, 2, 3, 4, 5, 6, 7, 8},
                   {{"output 1", "0", "1"}},
                   {"input 1 to output 1"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::backup
