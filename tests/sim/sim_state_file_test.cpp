/*
 * Exercises the simulator's "key = value" text format in both directions, and the loading of such
 * text from disk. A test starts with a DeviceState variant holding a known kind of device, passes
 * text through parse_state, and inspects the kind and fields that come out. The round-trip test
 * feeds format_state's output back to parse_state, and a table of bad inputs shares one body that
 * compares the exact error text and the untouched state. The file test runs the same format
 * through a temporary file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "sim/state_file.h"

namespace kv::sim {
namespace {

TEST(StateFile, MatrixKeysSetTheState) {
    DeviceState state = MatrixDevice{};
    std::string error;
    // The text mixes in a comment, an empty line and stray blanks on purpose: the outer blanks of
    // the name must go while the one inside "MATRIX A" stays.
    ASSERT_TRUE(
        parse_state("# a switcher\n"
                    "type = 0x81\n"
                    "number = 3\n"
                    "  name =  MATRIX A  \n"
                    "\n"
                    "route = 2 2 2 2 1 1 1 8\n"
                    "ip = 10.0.0.7\n"
                    "mask = 255.255.0.0\n"
                    "gateway = 10.0.0.1\n",
                    state, error))
        << error;
    const auto& m = std::get<MatrixDevice>(state);
    EXPECT_EQ(m.type, 0x81);
    EXPECT_EQ(m.number, 3);
    EXPECT_EQ(std::string(m.name.begin(), m.name.end()), "MATRIX A");
    // The position is the output and the value its input, so input 2 feeds outputs 1 to 4 here.
    EXPECT_EQ(m.routes, (std::array<std::uint8_t, 8>{2, 2, 2, 2, 1, 1, 1, 8}));
    // Three separate keys fill one array of twelve bytes: address, then mask, then gateway.
    EXPECT_EQ(m.ip_settings, (IpSettings{10, 0, 0, 7, 255, 255, 0, 0, 10, 0, 0, 1}));
}

TEST(StateFile, TypeA1MakesAMultiviewerAndItsFieldsAreRead) {
    DeviceState state = MatrixDevice{};
    std::string error;
    // The type line has to come first: the state starts as a matrix, and a matrix refuses
    // multiviewer keys such as lock.
    ASSERT_TRUE(
        parse_state("type = 0xA1\n"
                    "window_count = 9\n"
                    "resolution_code = 14\n"
                    "lock = 1\n"
                    "window_source = 16 15 14 13 12 11 10 9 8 7 6 5 4 3 2 1\n"
                    "umd_back_color = 6\n"
                    "umd_text_color = 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\n"
                    "umd.3 = CAM 3\n"
                    "umd.16 = \xE5\xBD\x95\n",
                    state, error))
        << error;
    ASSERT_TRUE(std::holds_alternative<MultiviewerDevice>(state));
    const auto& d = std::get<MultiviewerDevice>(state);
    EXPECT_EQ(d.window_count, 9);
    EXPECT_EQ(d.resolution_code, 14);
    EXPECT_EQ(d.lock, 1);
    EXPECT_EQ(d.window_source[0], 16);
    EXPECT_EQ(d.window_source[15], 1);
    // A single number fills all the entries, where umd_text_color above spells out sixteen.
    EXPECT_EQ(d.umd_back_color, MultiviewerDevice::filled(6));
    EXPECT_EQ(d.umd_text_color[15], 15);
    // UMD keys count from 1 and the array from 0, so umd.3 lands at index 2.
    EXPECT_EQ(d.umd_text[2], u"CAM 3");
    // The three UTF-8 bytes E5 BD 95 decode to one UTF-16 unit, 0x5F55.
    EXPECT_EQ(d.umd_text[15], u"\u5F55");
    EXPECT_EQ(d.umd_text[0], u"SDI 1");  // untouched keys keep the defaults
}

TEST(StateFile, FormatReadsBackToTheSameState) {
    MultiviewerDevice d;
    d.number = 200;
    // 0x01 and 0xFF are not printable ASCII, yet the name has to survive being written as text.
    d.name = {0x01, 'X', 0xFF};
    d.umd_text[4] = u"\u5F55\u50CF";
    d.resolution_back_color[7] = 11;
    d.ip_settings = {172, 16, 0, 9, 255, 255, 255, 0, 172, 16, 0, 1};
    MatrixDevice m;
    m.name = {'S', 'W'};
    m.routes = {8, 7, 6, 5, 4, 3, 2, 1};
    for (const DeviceState& original : {DeviceState{d}, DeviceState{m}}) {
        // Starting from a matrix makes the multiviewer round depend on the text itself to switch
        // the kind.
        DeviceState read = MatrixDevice{};
        std::string error;
        ASSERT_TRUE(parse_state(format_state(original), read, error)) << error;
        EXPECT_EQ(read, original);
    }
}

// The name becomes part of the test's name, so GoogleTest needs it unique and made of letters,
// digits or underscores.
struct BadCase {
    const char* name;
    const char* text;
    const char* error;
};

class StateFileError : public testing::TestWithParam<BadCase> {};

TEST_P(StateFileError, NamesTheLineAndLeavesTheStateAlone) {
    DeviceState state = MatrixDevice{};
    // Gives the state something to lose, so the comparison at the end notices a failed parse that
    // altered it.
    std::get<MatrixDevice>(state).number = 42;
    const DeviceState before = state;
    std::string error;
    EXPECT_FALSE(parse_state(GetParam().text, state, error));
    EXPECT_EQ(error, GetParam().error);
    EXPECT_EQ(state, before);
}

// Several cases put a good line before the bad one. In NoEquals, "number = 3" parses, but the
// state must still hold 42 afterwards, so a failure discards the whole text. Limits are tested one
// step past the end: 256, umd.17, and a UMD text of 17 characters.
INSTANTIATE_TEST_SUITE_P(
    Table, StateFileError,
    testing::Values(
        BadCase{"NoEquals", "number = 3\nroute 1 2\n", "line 2: expected \"key = value\""},
        BadCase{"Unknown", "colour = 3\n", "line 1: unknown key \"colour\""},
        BadCase{"NumberTooBig", "number = 256\n", "line 1: number wants a number 0..255"},
        BadCase{"ShortRoute", "route = 1 2 3\n", "line 1: route wants 8 input numbers"},
        BadCase{"BadAddress", "ip = 192.168.1.\n", "line 1: ip wants an IPv4 address"},
        BadCase{"BadKind", "device = router\n", "line 1: device is matrix or multiviewer"},
        BadCase{"MultiviewerKeyOnMatrix", "lock = 1\n", "line 1: unknown key \"lock\""},
        BadCase{"LongUmd", "device = multiviewer\numd.2 = 0123456789abcdefg\n",
                "line 2: a UMD text holds at most 16 characters"},
        BadCase{"UmdIndex", "device = multiviewer\numd.17 = x\n",
                "line 2: UMD texts are umd.1 .. umd.16"},
        BadCase{"BadHex", "name_hex = 4\n", "line 1: name_hex wants hex byte pairs"}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST(StateFile, LoadsFromAFileAndSaysWhenItCannot) {
    // A writable array, because mkstemp replaces the X's in place with the name it picked.
    char path[] = "/tmp/kv-sim-state-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        // The inner block closes the stream, which flushes the text before load_state_file opens
        // the path.
        std::ofstream out(path);
        out << "device = matrix\nname = FROM FILE\n";
    }
    DeviceState state = MultiviewerDevice{};
    std::string error;
    ASSERT_TRUE(load_state_file(path, state, error)) << error;
    const auto& m = std::get<MatrixDevice>(state);
    EXPECT_EQ(std::string(m.name.begin(), m.name.end()), "FROM FILE");
    // With the name gone, the same call must now fail. m refers into state, so it is read before
    // this second load.
    unlink(path);
    EXPECT_FALSE(load_state_file(path, state, error));
    EXPECT_EQ(error, std::string("cannot read ") + path);
}

}  // namespace
}  // namespace kv::sim
