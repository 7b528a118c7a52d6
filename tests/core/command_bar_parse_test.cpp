/*
 * Pins down the command bar's language: which typed lines become which BarCommand, what each
 * refused line is told, how a command is described in words, and which device's page it belongs
 * to. Tables feed parse_bar_command and describe_bar_command, all with the same three named
 * inputs. A parse gives either a command with an empty refusal or a refusal without a command. The
 * refusal texts are compared in full, so rewording one means changing its row.
 */
#include <gtest/gtest.h>

#include "command_bar/bar_parser.h"

namespace kv {
namespace {

using Outputs = std::array<bool, kMatrixPorts>;

// Turns output numbers counted from 1 into flags counted from 0: {1, 4, 8} sets o[0], o[3] and
// o[7]. Each number must lie in 1 to kMatrixPorts, as nothing checks it here. A repeated number
// sets the same flag again.
Outputs outputs(std::initializer_list<int> marked) {
    Outputs o{};
    for (int j : marked)
        o[static_cast<std::size_t>(j - 1)] = true;
    return o;
}

// Names inputs 2, 3 and 7 and leaves the rest unnamed, so the tables can show both the named and
// the plain form.
InputNames sample_names() {
    InputNames names;
    names.names[1] = "摄像 2";
    names.names[2] = "CAM 3";
    names.names[6] = "Studio B";
    return names;
}

struct Good {
    const char* line;
    BarCommand command;
};

class BarParseGood : public testing::TestWithParam<Good> {};

TEST_P(BarParseGood, ReadsTheCommand) {
    const BarParse parsed = parse_bar_command(GetParam().line, sample_names());
    // Stops here on a refusal, as the next line reads the command.
    ASSERT_TRUE(parsed.command.has_value()) << parsed.refusal;
    EXPECT_EQ(*parsed.command, GetParam().command);
    EXPECT_TRUE(parsed.refusal.empty());
}

// Ranges include both ends: 2-5 marks 2, 3, 4 and 5. The second number of a LayoutCommand is the
// place of the count in the list 1, 4, 6, 8, 9, 10, 16, so 9 windows give 5 and 16 give 7. A label
// keeps its inner blanks but loses the outer ones unless quoted, and "" means an empty label.
// After a window number everything is label text: "umd 4 on" is no switch, and "umd 5 3>1" is no
// route.
INSTANTIATE_TEST_SUITE_P(
    Table, BarParseGood,
    testing::Values(
        Good{"3>1,4,8", RouteCommand{3, outputs({1, 4, 8})}},
        Good{"  3 > 8, 1 ,4  ", RouteCommand{3, outputs({1, 4, 8})}},
        Good{"3>1,1", RouteCommand{3, outputs({1})}},
        Good{"5>2-5", RouteCommand{5, outputs({2, 3, 4, 5})}},
        Good{"1>1,6 - 8", RouteCommand{1, outputs({1, 6, 7, 8})}},
        Good{"8>08", RouteCommand{8, outputs({8})}}, Good{"3>all", RouteToAllCommand{3}},
        Good{"8 > ALL", RouteToAllCommand{8}}, Good{"1:1", OneToOneCommand{}},
        Good{" 1 : 1 ", OneToOneCommand{}}, Good{"lock", LockCommand{true}},
        Good{"LOCK", LockCommand{true}}, Good{"unlock", LockCommand{false}},
        Good{"layout 1", LayoutCommand{1, 1}}, Good{"layout 4", LayoutCommand{4, 2}},
        Good{"Layout 9", LayoutCommand{9, 5}}, Good{"layout 10", LayoutCommand{10, 6}},
        Good{"layout 16", LayoutCommand{16, 7}}, Good{"win 2 sdi 3", WindowSourceCommand{2, 3}},
        Good{"WIN 16  SDI 16", WindowSourceCommand{16, 16}},
        Good{"umd 16 CAM1", UmdTextCommand{16, u"CAM1"}},
        Good{"umd 3 CAM  1 ", UmdTextCommand{3, u"CAM  1"}},
        Good{"umd 3 \"\"", UmdTextCommand{3, u""}},
        Good{"umd 1 \" A \"", UmdTextCommand{1, u" A "}},
        Good{"umd 2 摄像机1", UmdTextCommand{2, u"摄像机1"}},
        Good{"umd 4 on", UmdTextCommand{4, u"on"}}, Good{"umd 5 3>1", UmdTextCommand{5, u"3>1"}},
        Good{"umd 6 ABCDEFGHIJ", UmdTextCommand{6, u"ABCDEFGHIJ"}},
        Good{"umd on", UmdSwitchCommand{true}}, Good{"UMD OFF", UmdSwitchCommand{false}},
        // Inputs by name: letters without case, blanks around ignored.
        Good{"CAM 3>1,4", RouteCommand{3, outputs({1, 4})}},
        Good{"cam 3 > all", RouteToAllCommand{3}}, Good{"摄像 2>5", RouteCommand{2, outputs({5})}},
        Good{"studio b>7-8", RouteCommand{7, outputs({7, 8})}}));

struct Bad {
    const char* line;
    const char* refusal;
};

class BarParseBad : public testing::TestWithParam<Bad> {};

// Comparing the whole text also proves which check answers first when a line could be refused for
// several reasons.
TEST_P(BarParseBad, RefusesWithTheReason) {
    const BarParse parsed = parse_bar_command(GetParam().line, sample_names());
    EXPECT_FALSE(parsed.command.has_value());
    EXPECT_EQ(parsed.refusal, GetParam().refusal);
}

// A number out of range is repeated in the message, but one as long as 123456789 is not. Range
// ends are checked like single outputs, so 3>0-2 reports output 0. Text before the > that is no
// number is looked up as a name, hence the answer to "CAM 9>1". An input without outputs is echoed
// as typed: "cam 3" gets a hint starting with "cam 3>". The eleven-letter label is one past the
// limit that the good table reaches with ten.
INSTANTIATE_TEST_SUITE_P(
    Table, BarParseBad,
    testing::Values(
        Bad{"9>1", "There is no input 9: inputs are 1 to 8."},
        Bad{"0>1", "There is no input 0: inputs are 1 to 8."},
        Bad{"123456789>1", "There is no such input: inputs are 1 to 8."},
        Bad{"3>0", "There is no output 0: outputs are 1 to 8."},
        Bad{"3>1,9", "There is no output 9: outputs are 1 to 8."},
        Bad{"3>", "Name the outputs after the >: 3>1,4,8 or 3>all."},
        Bad{">1", "Name the input before the >: 3>1,4,8."},
        Bad{"3>1,,4", "An output is missing between the commas."},
        Bad{"3>1,", "An output is missing between the commas."},
        Bad{"3>x", "\"x\" is not an output: write numbers 1 to 8, a range like 2-5, or all."},
        Bad{"3>2-", "\"\" is not an output: write numbers 1 to 8, a range like 2-5, or all."},
        Bad{"3>5-2", "Write a range low to high: 2-5."},
        Bad{"3>0-2", "There is no output 0: outputs are 1 to 8."},
        Bad{"3>1>2", "Write one > between the input and its outputs: 3>1,4,8."},
        Bad{"CAM 9>1", "No input is named \"CAM 9\"."}, Bad{"2:2", "One to one is written 1:1."},
        Bad{"1:", "One to one is written 1:1."}, Bad{"lock now", "lock takes nothing more."},
        Bad{"unlock 2", "unlock takes nothing more."},
        Bad{"layout", "layout takes a window count: 1, 4, 6, 8, 9, 10 or 16."},
        Bad{"layout nine", "layout takes a window count: 1, 4, 6, 8, 9, 10 or 16."},
        Bad{"layout 9 10", "layout takes a window count: 1, 4, 6, 8, 9, 10 or 16."},
        Bad{"layout 7", "There is no layout of 7 windows: 1, 4, 6, 8, 9, 10 or 16."},
        Bad{"layout 0", "There is no layout of 0 windows: 1, 4, 6, 8, 9, 10 or 16."},
        Bad{"win 2 3", "Write win <window> sdi <source>, e.g. win 2 sdi 3."},
        Bad{"win 2 sdi", "Write win <window> sdi <source>, e.g. win 2 sdi 3."},
        Bad{"win 2 sdi 3 4", "Write win <window> sdi <source>, e.g. win 2 sdi 3."},
        Bad{"win 17 sdi 3", "There is no window 17: windows are 1 to 16."},
        Bad{"win 0 sdi 3", "There is no window 0: windows are 1 to 16."},
        Bad{"win 2 sdi 0", "There is no source SDI 0: sources are SDI 1 to SDI 16."},
        Bad{"win 2 sdi 17", "There is no source SDI 17: sources are SDI 1 to SDI 16."},
        Bad{"umd", "Write umd <window> <label>, umd on or umd off."},
        Bad{"umd on now", "Write umd <window> <label>, umd on or umd off."},
        Bad{"umd CAM1", "Write umd <window> <label>, umd on or umd off."},
        Bad{"umd 0 A", "There is no window 0: windows are 1 to 16."},
        Bad{"umd 17 A", "There is no window 17: windows are 1 to 16."},
        Bad{"umd 3", "Give the label: umd 3 CAM1 (umd 3 \"\" clears it)."},
        Bad{"umd 3 ABCDEFGHIJK", "A UMD label takes at most 10 characters."},
        Bad{"umd 3 \xff", "The label is not valid text."},
        Bad{"3", "Add the outputs: 3>1,4,8 or 3>all."},
        Bad{"cam 3", "Add the outputs: cam 3>1,4,8 or cam 3>all."},
        Bad{"fly 3",
            "Unknown command \"fly\". Try 3>1,4,8, 3>all, 1:1, lock, unlock, layout 9, win 2 "
            "sdi 3, umd 16 CAM1 or umd on."},
        Bad{"   ",
            "Type a command: 3>1,4,8, 3>all, 1:1, lock, unlock, layout 9, win 2 sdi 3, umd 16 "
            "CAM1 or umd on."}));

// With no names set, the blank before the > equals the empty name of each input. A lookup that
// compared them plainly would route the first one.
TEST(BarParse, AnUnnamedInputIsNotFoundByAnEmptyName) {
    EXPECT_EQ(parse_bar_command(" >1", InputNames{}).refusal,
              "Name the input before the >: 3>1,4,8.");
}

struct Described {
    BarCommand command;
    const char* text;
};

class BarDescribe : public testing::TestWithParam<Described> {};

TEST_P(BarDescribe, SaysWhatTheCommandDoesWithTheInputsNames) {
    EXPECT_EQ(describe_bar_command(GetParam().command, sample_names()), GetParam().text);
}

// The rows cover the wording that depends on the value: "output 2" against "outputs 1, 4, 8", "1
// window" against "9 windows", a name with its number against a bare "input 4", and an empty
// label, which reads as clearing it. The layout's second number does not appear in the text.
INSTANTIATE_TEST_SUITE_P(
    Table, BarDescribe,
    testing::Values(Described{RouteCommand{3, outputs({1, 4, 8})},
                              "Route CAM 3 (input 3) to outputs 1, 4, 8"},
                    Described{RouteCommand{4, outputs({2})}, "Route input 4 to output 2"},
                    Described{RouteToAllCommand{2}, "Route 摄像 2 (input 2) to every output"},
                    Described{OneToOneCommand{}, "Route every input to its own output"},
                    Described{LockCommand{true}, "Lock the matrix page"},
                    Described{LockCommand{false}, "Unlock the matrix page"},
                    Described{LayoutCommand{9, 5}, "Layout of 9 windows"},
                    Described{LayoutCommand{1, 1}, "Layout of 1 window"},
                    Described{WindowSourceCommand{2, 3}, "WIN 2 shows SDI 3"},
                    Described{UmdTextCommand{16, u"摄像机1"}, "UMD label of window 16: 摄像机1"},
                    Described{UmdTextCommand{5, u""}, "Clear the UMD label of window 5"},
                    Described{UmdSwitchCommand{true}, "UMD ON for every window"},
                    Described{UmdSwitchCommand{false}, "UMD OFF for every window"}));

// The kind must be right for each form of command, since a command run on the other device's page
// is refused. No names are passed, so these lines use numbers only.
TEST(BarParse, EachCommandBelongsToItsDevicesPage) {
    for (const char* line : {"3>1", "3>all", "1:1", "lock", "unlock"}) {
        const auto parsed = parse_bar_command(line, {});
        ASSERT_TRUE(parsed.command) << line;
        EXPECT_EQ(kind_of(*parsed.command), BarKind::Matrix) << line;
    }
    for (const char* line : {"layout 9", "win 2 sdi 3", "umd 16 CAM1", "umd on", "umd off"}) {
        const auto parsed = parse_bar_command(line, {});
        ASSERT_TRUE(parsed.command) << line;
        EXPECT_EQ(kind_of(*parsed.command), BarKind::Multiviewer) << line;
    }
}

}  // namespace
}  // namespace kv
