#include <gtest/gtest.h>

#include "cli_support.h"
#include "protocol/frame.h"

namespace kv::cli_test {
namespace {

// The frame a text reaches window `window` of a unit given by address in, as
// hex: the window, the fixed bytes, then the text's UTF-16LE units.
std::string umd_frame_hex(std::uint8_t window, const std::u16string& text) {
    Bytes data = {window, 1, 0, 1, 0, 1, 0, 1};
    for (char16_t unit : text) {
        data.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        data.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    const Bytes f = build_frame(0xA1, 0x01, 1, 0x1E, data.data(), data.size());
    std::string out;
    char part[4];
    for (std::uint8_t b : f) {
        std::snprintf(part, sizeof part, out.empty() ? "%02X" : " %02X", b);
        out += part;
    }
    return out;
}

// Nothing reached the unit: the first request it logs is a later read.
void expect_nothing_sent(Simulator& sim) {
    ASSERT_EQ(run_cli(joined({"mv", "state"}, sim.over_udp())).exit_code, 0);
    const auto log = sim.log(1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].description, "0x32 get all data");
}

struct RefusedArg {
    const char* name;
    std::string text;  // the bytes of the argument as the shell hands them over
    const char* error;
};

void PrintTo(const RefusedArg& c, std::ostream* os) {
    *os << c.name;
}

class UmdTextArgument : public testing::TestWithParam<RefusedArg> {};

// A label with a control character, or one that is not UTF-8, is a mistake in
// the command line: exit status 2 before any traffic.
TEST_P(UmdTextArgument, IsRefusedBeforeAnyTraffic) {
    Simulator sim({"--multiviewer", "--udp", "127.0.0.1:0"});
    ASSERT_TRUE(sim.ready());
    const CliRun run =
        run_cli(joined({"mv", "umd-text", "3", GetParam().text, "--json"}, sim.over_udp()));
    EXPECT_EQ(run.exit_code, 2) << run.err;
    Json j = run.json();
    EXPECT_EQ(j["exit"], "bad-arguments");
    EXPECT_EQ(j.value("error", ""), GetParam().error);
    EXPECT_FALSE(j.contains("device")) << "no device was addressed";
    expect_nothing_sent(sim);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UmdTextArgument,
    testing::Values(
        RefusedArg{"Tab", "CD\tEF", "TEXT holds a control character (U+0009) at character 3"},
        RefusedArg{"LineFeed", "AB\nCD", "TEXT holds a control character (U+000A) at character 3"},
        RefusedArg{"CellWithCrLf", "CAM 7\r\n",
                   "TEXT holds a control character (U+000D) at character 6"},
        RefusedArg{"U0001", "\x01", "TEXT holds a control character (U+0001) at character 1"},
        RefusedArg{"Delete", "CAM\x7F", "TEXT holds a control character (U+007F) at character 4"},
        RefusedArg{"C1NextLine", "\xE6\x91\x84\xC2\x85",
                   "TEXT holds a control character (U+0085) at character 2"},
        RefusedArg{"NotUtf8", "CAM\xFF",
                   "TEXT is not valid UTF-8 (or holds U+FFFD, the mark put where it was not)"},
        RefusedArg{"CutSequence", "\xE6\x91",
                   "TEXT is not valid UTF-8 (or holds U+FFFD, the mark put where it was not)"}),
    [](const auto& info) { return std::string(info.param.name); });

struct KeptArg {
    const char* name;
    std::string text;
    std::u16string units;
};

void PrintTo(const KeptArg& c, std::ostream* os) {
    *os << c.name;
}

class UmdTextKept : public testing::TestWithParam<KeptArg> {};

// Labels in any script, up to 16 code units, arrive as they always did.
TEST_P(UmdTextKept, ArrivesUnitForUnit) {
    Simulator sim({"--multiviewer", "--udp", "127.0.0.1:0"});
    ASSERT_TRUE(sim.ready());
    const CliRun run =
        run_cli(joined(joined({"mv", "umd-text"}, sim.over_udp()), {"5", "--", GetParam().text}));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "sent: window 5 UMD text \"" + GetParam().text + "\"\n");
    const auto log = sim.log(1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].hex, umd_frame_hex(5, GetParam().units));
}

INSTANTIATE_TEST_SUITE_P(
    Table, UmdTextKept,
    testing::Values(KeptArg{"Plain", "CAM 7", u"CAM 7"},
                    KeptArg{"Chinese", "\xE6\x91\x84\xE5\x83\x8F\xE6\x9C\xBA 1", u"摄像机 1"},
                    KeptArg{"SixteenUnits", "ABCDEFGHIJKLMNOP", u"ABCDEFGHIJKLMNOP"},
                    KeptArg{"NoBreakSpace",
                            "CAM\xC2\xA0"
                            "7",
                            u"CAM\u00A07"},
                    KeptArg{"SurrogatePair", "\xF0\x9F\x8E\xA5 1", u"\U0001F3A5 1"},
                    KeptArg{"LeadingDash", "-1 CAM", u"-1 CAM"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FileLabel {
    const char* name;
    int window;
    std::string json_text;  // the umd_text field as the file spells it
    const char* error;
};

void PrintTo(const FileLabel& c, std::ostream* os) {
    *os << c.name;
}

class BackupFileLabel : public testing::TestWithParam<FileLabel> {};

// A backup file whose label holds a control character is a file problem
// naming the window (exit status 5), before anything is sent.
TEST_P(BackupFileLabel, IsRefusedNamingTheWindow) {
    Simulator sim({"--multiviewer", "--udp", "127.0.0.1:0"});
    ASSERT_TRUE(sim.ready());
    TempFile file("label.json");
    ASSERT_EQ(run_cli(joined({"mv", "backup", file.path}, sim.over_udp())).exit_code, 0);
    std::string text = file.read();
    const std::string held = "\"umd_text\": \"SDI " + std::to_string(GetParam().window) + "\"";
    const std::size_t at = text.find(held);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, held.size(), "\"umd_text\": \"" + GetParam().json_text + "\"");
    TempFile edited("label-edited.json", text);
    sim.log(1);

    const CliRun run = run_cli(joined({"mv", "restore", edited.path, "--json"}, sim.over_udp()));
    EXPECT_EQ(run.exit_code, 5) << run.err;
    Json j = run.json();
    EXPECT_EQ(j["exit"], "file");
    EXPECT_EQ(j["result"]["file_problem"], "bad-value");
    EXPECT_EQ(j.value("error", ""), edited.path + ": window " + std::to_string(GetParam().window) +
                                        ": \"umd_text\" " + GetParam().error);
    // The backup's read, then only the check's.
    ASSERT_EQ(run_cli(joined({"mv", "state"}, sim.over_udp())).exit_code, 0);
    const auto log = sim.log(2);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].description, "0x32 get all data");
}

INSTANTIATE_TEST_SUITE_P(
    Table, BackupFileLabel,
    testing::Values(
        // A NUL ends the unit's text early, so every later read-back differed.
        FileLabel{"Nul", 2, R"(CAM\u00007)", "holds a control character (U+0000) at character 4"},
        FileLabel{"Tab", 16, R"(CD\tEF)", "holds a control character (U+0009) at character 3"},
        FileLabel{"LineFeed", 1, R"(AB\nCD)", "holds a control character (U+000A) at character 3"},
        FileLabel{"CrLf", 7, R"(CAM 7\r\n)", "holds a control character (U+000D) at character 6"},
        FileLabel{"U0001", 9, R"(\u0001)", "holds a control character (U+0001) at character 1"},
        FileLabel{"Delete", 3, "CAM\x7F", "holds a control character (U+007F) at character 4"},
        FileLabel{"C1", 4, R"(\u0085)", "holds a control character (U+0085) at character 1"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::cli_test
