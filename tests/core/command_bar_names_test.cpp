/*
 * Checks the rules for naming switcher inputs and for finding an input by its name. A table drives
 * the test of a single candidate name, and plain tests cover whole sets, lookup and labels.
 * InputNames stores names from index 0, while the functions take and report input numbers from 1,
 * so names[1] belongs to input 2 throughout.
 */
#include <gtest/gtest.h>

#include "state/input_names.h"

namespace kv {
namespace {

struct NameCase {
    const char* name;
    const char* problem;  // empty: the name is taken
};

class InputNameRules : public testing::TestWithParam<NameCase> {};

TEST_P(InputNameRules, TakeANameOrSayWhyNot) {
    InputNames names;
    // Input 2 already holds "CAM 1" and the candidate is meant for input 3, so a clash in the
    // table has to name input 2.
    names.names[1] = "CAM 1";
    const auto problem = input_name_problem(names, 3, GetParam().name);
    if (std::string(GetParam().problem).empty()) {
        EXPECT_FALSE(problem.has_value()) << *problem;
    } else {
        // Stops here when there is no problem, since the next line reads the optional.
        ASSERT_TRUE(problem.has_value()) << GetParam().name;
        EXPECT_EQ(*problem, GetParam().problem);
    }
}

// The limit counts characters, not bytes: sixteen Chinese characters pass and seventeen are
// refused, just as with ASCII. A command word is refused as the whole first word in either case,
// so "lock" and "win 2" fail while "Lockup" passes. Blank names are taken, because they mean no
// name. The literals holding \x85 and \x7F are split before the B, which would otherwise be read
// as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Table, InputNameRules,
    testing::Values(
        NameCase{"CAM 2", ""}, NameCase{"  Studio B  ", ""}, NameCase{"", ""}, NameCase{"   ", ""},
        NameCase{"摄像机", ""}, NameCase{"3 CAM", ""}, NameCase{"Lockup", ""},
        NameCase{"CAM-567890123456", ""}, NameCase{"一二三四五六七八九十一二三四五六", ""},
        NameCase{"CAM-5678901234567", "A name takes at most 16 characters."},
        NameCase{"一二三四五六七八九十一二三四五六七", "A name takes at most 16 characters."},
        NameCase{"3", "A name needs more than digits: it would read as an input number."},
        NameCase{" 42 ", "A name needs more than digits: it would read as an input number."},
        NameCase{"A>B", "A name cannot hold > , : or \"."},
        NameCase{"A,B", "A name cannot hold > , : or \"."},
        NameCase{"1:1", "A name cannot hold > , : or \"."},
        NameCase{"say \"hi\"", "A name cannot hold > , : or \"."},
        NameCase{"A\tB", "A name cannot hold control characters."},
        NameCase{"A\xC2\x85" "B", "A name cannot hold control characters."},  // U+0085, a C1 control
        NameCase{"A\x7F" "B", "A name cannot hold control characters."},
        NameCase{"lock", "A name cannot start with the command word \"lock\"."},
        NameCase{"UNLOCK", "A name cannot start with the command word \"unlock\"."},
        NameCase{"Umd cam", "A name cannot start with the command word \"umd\"."},
        NameCase{"win 2", "A name cannot start with the command word \"win\"."},
        NameCase{"layout", "A name cannot start with the command word \"layout\"."},
        NameCase{"All", "A name cannot start with the command word \"all\"."},
        NameCase{"cam 1", "Input 2 already has this name."},
        NameCase{" CAM 1", "Input 2 already has this name."},
        NameCase{"\xff", "The name is not valid text."}));

TEST(InputNames, AnInputKeepsItsOwnNameWithoutClashingWithItself) {
    InputNames names;
    names.names[1] = "CAM 1";
    // The check skips the slot being named, so retyping a name in another case is accepted.
    EXPECT_FALSE(input_name_problem(names, 2, "cam 1").has_value());
}

TEST(InputNames, TheFirstRefusedNameOfASetIsReportedWithItsInput) {
    InputNames names;
    names.names[0] = "CAM 1";
    // Two slots are bad here, inputs 5 and 7; the lower one has to be reported.
    names.names[4] = "lock";
    names.names[6] = "7";
    const auto problem = first_input_name_problem(names);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->input, 5);
    EXPECT_EQ(problem->text, "A name cannot start with the command word \"lock\".");
    names.names[4] = "CAM 5";
    // Both names now pass on their own but clash with each other when case is ignored.
    names.names[6] = "cam 5";
    ASSERT_TRUE(first_input_name_problem(names).has_value());
    EXPECT_EQ(first_input_name_problem(names)->input, 5) << "the first of the two";
    names.names[6] = "";
    EXPECT_FALSE(first_input_name_problem(names).has_value());
}

TEST(InputNames, ANameFindsItsInputWhateverTheCaseAndBlanks) {
    InputNames names;
    names.names[0] = "CAM 1";
    names.names[2] = "Studio B";
    names.names[5] = "摄像机";
    // The rows without a result matter most: part of a name does not match, a blank text does not
    // pick an unnamed input, and "1" is not taken as an input number here.
    const struct {
        const char* text;
        std::optional<int> input;
    } table[] = {{"CAM 1", 1},        {"cam 1", 1},          {"  studio b ", 3},
                 {"摄像机", 6},       {"CAM", std::nullopt}, {"", std::nullopt},
                 {" ", std::nullopt}, {"1", std::nullopt}};
    for (const auto& row : table) {
        EXPECT_EQ(input_named(names, row.text), row.input) << row.text;
    }
}

TEST(InputNames, ALabelShowsTheNameAndTheNumber) {
    InputNames names;
    // The stored blanks must not reach the label. An input without a name is shown by its number
    // alone.
    names.names[2] = " CAM 3 ";
    EXPECT_EQ(input_label(names, 3), "CAM 3 (input 3)");
    EXPECT_EQ(input_label(names, 4), "input 4");
    EXPECT_EQ(input_label(names, 9), "input 9");
    EXPECT_EQ(trimmed_name("  CAM 3 \t"), "CAM 3");
}

}  // namespace
}  // namespace kv
