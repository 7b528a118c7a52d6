#include <gtest/gtest.h>

#include "cli_support.h"

// What the tool says of a multiviewer is what the unit sent: only a complete
// reply is shown, saved or compared; values outside the tables are kept as
// they came; a request that never left is not mistaken for silence; and wrong
// arguments are refused before any traffic.
namespace kv::cli_test {
namespace {

// A unit whose lock is on and whose last window is labelled, so a reply read
// short (lock off, window 16 empty, source 0, colours Black) shows at once.
const char* kLockedUnit = "lock = 1\numd.16 = CAM 16\numd_back_color = 3\n";

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::size_t count_requests(Simulator& sim, const std::string& description) {
    std::size_t n = 0;
    for (const Logged& l : sim.log(1)) {
        n += l.description == description ? 1 : 0;
    }
    return n;
}

struct Incomplete {
    const char* name;
    std::vector<std::string> fault;  // the simulator's options that shape its replies
    bool pty;
    const char* said;  // what the error says of the reply
};

void PrintTo(const Incomplete& c, std::ostream* os) {
    *os << c.name;
}

class IncompleteReply : public testing::TestWithParam<Incomplete> {
protected:
    std::vector<std::string> at(const Simulator& sim) const {
        return GetParam().pty ? sim.over_pty() : sim.over_udp();
    }
};

// Every way the tool reads a multiviewer refuses an incomplete reply with exit
// status 3: the state prints nothing, a backup writes no file (an earlier one
// stays as it was), a restore sends no set command.
TEST_P(IncompleteReply, IsNoReplyForStateBackupAndRestore) {
    TempFile state("incomplete.state", kLockedUnit);
    Simulator sim(joined({"--multiviewer", "--state", state.path, "--udp", "127.0.0.1:0", "--pty"},
                         GetParam().fault));
    ASSERT_TRUE(sim.ready());

    const CliRun shown = run_cli(joined({"mv", "state", "--json"}, at(sim)));
    EXPECT_EQ(shown.exit_code, 3) << shown.out;
    Json j = shown.json();
    EXPECT_EQ(j["exit"], "no-reply");
    EXPECT_FALSE(j["result"].contains("state")) << shown.out;
    EXPECT_TRUE(contains(j["error"].get<std::string>(), "no complete reply from the multiviewer"))
        << j["error"];
    EXPECT_TRUE(contains(j["error"].get<std::string>(), GetParam().said)) << j["error"];

    TempFile earlier("incomplete-earlier.json", "{\"earlier\": true}\n");
    const CliRun backup = run_cli(joined({"mv", "backup", earlier.path}, at(sim)));
    EXPECT_EQ(backup.exit_code, 3) << backup.out;
    EXPECT_EQ(backup.out, "");
    EXPECT_EQ(earlier.read(), "{\"earlier\": true}\n");
    TempFile fresh("incomplete-fresh.json");
    EXPECT_EQ(run_cli(joined({"mv", "backup", fresh.path}, at(sim))).exit_code, 3);
    EXPECT_FALSE(std::ifstream(fresh.path).good());

    // A file every field of which differs from what the short reply reads as.
    TempFile file(
        "incomplete-restore.json",
        R"({"kind": "korvelin-multiviewer-state", "version": 1, "layout_windows": 16,)"
        R"("resolution": "1080p60", "resolution_display": false, "umd_display": true,)"
        R"("audio_meter": true, "audio_source": 1, "border": true, "lock": true,)"
        R"("umd_color_channel": 1, "resolution_color_window": 1, "windows": [)" +
            [] {
                std::string windows;
                for (int k = 1; k <= 16; ++k) {
                    windows += (k > 1 ? "," : "") + std::string("{\"window\": ") +
                               std::to_string(k) + ", \"source\": " + std::to_string(k) +
                               ", \"umd_text\": \"CAM " + std::to_string(k) +
                               "\", \"umd_text_color\": \"White\", \"umd_back_color\": "
                               "\"Magenta\", \"resolution_text_color\": \"White\", "
                               "\"resolution_back_color\": \"Black\"}";
                }
                return windows;
            }() +
            "]}");
    const CliRun restore = run_cli(joined({"mv", "restore", file.path}, at(sim)));
    EXPECT_EQ(restore.exit_code, 3) << restore.out << restore.err;
    EXPECT_FALSE(contains(restore.out, "sent: ")) << restore.out;
    // Only the reads reached the unit.
    const auto log = sim.log(4);
    ASSERT_EQ(log.size(), 4u);
    for (const Logged& l : log) {
        EXPECT_EQ(l.description, "0x32 get all data") << l.line;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, IncompleteReply,
    testing::Values(
        // The 669-byte reply in two datagrams: the first declares 669 and holds 500.
        Incomplete{"SplitOverDatagrams", {"--chunks", "500"}, false, "500 of the 669 bytes"},
        // Whole frames that end before the colour tables.
        Incomplete{"ShortFrameOnUdp", {"--short-replies", "600"}, false, "declares 600 bytes"},
        Incomplete{"ShortFrameOnPty", {"--short-replies", "665"}, true, "declares 665 bytes"},
        // The data stops three bytes short: the checksum sits where the last colours were.
        Incomplete{"FrameOf666OnUdp", {"--short-replies", "666"}, false, "declares 666 bytes"}),
    [](const testing::TestParamInfo<Incomplete>& info) { return std::string(info.param.name); });

// The whole reply, with the simulator's short-reply fault at its full length:
// the fields the short replies lose are there.
TEST(CompleteReply, ReachingTheLastColourByteIsShown) {
    TempFile state("complete.state", kLockedUnit);
    Simulator sim(
        {"--multiviewer", "--state", state.path, "--udp", "127.0.0.1:0", "--short-replies", "669"});
    ASSERT_TRUE(sim.ready());
    const CliRun run = run_cli(joined({"mv", "state", "--json"}, sim.over_udp()));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // Not const: a field that is missing reads as null.
    Json j = run.json();
    Json& s = j["result"]["state"];
    EXPECT_EQ(s["lock"], true);
    EXPECT_EQ(s["windows"][15]["umd_text"], "CAM 16");
    EXPECT_EQ(s["windows"][15]["source"], 16);
    EXPECT_EQ(s["windows"][15]["umd_back_color"], "Magenta");
    EXPECT_EQ(s["border"], true);
}

// Window count 5, resolution code 2 and window 3's UMD slot length inverted
// (10 becomes 245): none of them is in a table.
class OffTableUnit : public testing::Test {
protected:
    OffTableUnit()
        : state_("offtable.state", "window_count = 5\nresolution_code = 2\n"),
          unit({"--multiviewer", "--state", state_.path, "--udp", "127.0.0.1:0", "--flip", "90"}) {}

    TempFile state_;

public:
    Simulator unit;
};

TEST_F(OffTableUnit, IsShownAsTheUnitSentIt) {
    ASSERT_TRUE(unit.ready());
    const CliRun text = run_cli(joined({"mv", "state"}, unit.over_udp()));
    ASSERT_EQ(text.exit_code, 0) << text.err;
    EXPECT_EQ(text.out.rfind("layout_windows: 5 (not a layout this tool knows)\n"
                             "resolution: code 2 (not a resolution this tool knows)\n"
                             "resolution_display: off\n",
                             0),
              0u)
        << text.out;
    EXPECT_TRUE(contains(text.out,
                         "\nwindow 3: source 3, umd_text none (slot length 245), "
                         "umd_text_color White,"))
        << text.out;
    // Values in the tables keep their form.
    EXPECT_TRUE(contains(text.out,
                         "\nwindow 2: source 2, umd_text \"SDI 2\", umd_text_color "
                         "White, umd_back_color Black,"))
        << text.out;

    const CliRun run = run_cli(joined({"mv", "state", "--json"}, unit.over_udp()));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // Not const: a field that is missing reads as null.
    Json j = run.json();
    Json& s = j["result"]["state"];
    EXPECT_EQ(s["layout_windows"], 5);
    EXPECT_EQ(s["layout_windows_known"], false);
    EXPECT_EQ(s["resolution"], 2);
    EXPECT_EQ(s["resolution_known"], false);
    EXPECT_TRUE(s["windows"][2]["umd_text"].is_null());
    EXPECT_EQ(s["windows"][2]["umd_text_length"], 245);
    EXPECT_EQ(s["windows"][1]["umd_text"], "SDI 2");
    EXPECT_FALSE(s["windows"][1].contains("umd_text_length"));
    EXPECT_EQ(s["umd_display"], true);
}

// Its backup says the same, and restoring it is refused (exit 5), naming the
// field (and the window) before anything reaches the other unit.
TEST_F(OffTableUnit, ItsBackupIsRefusedOnRestore) {
    Simulator fresh({"--multiviewer", "--udp", "127.0.0.1:0"});
    ASSERT_TRUE(unit.ready() && fresh.ready());
    TempFile file("offtable.json");
    const CliRun backup = run_cli(joined({"mv", "backup", file.path}, unit.over_udp()));
    ASSERT_EQ(backup.exit_code, 0) << backup.err;
    Json saved = Json::parse(file.read());
    EXPECT_EQ(saved["layout_windows"], 5);
    EXPECT_EQ(saved["layout_windows_known"], false);
    EXPECT_EQ(saved["resolution"], 2);
    EXPECT_TRUE(saved["windows"][2]["umd_text"].is_null());
    EXPECT_EQ(saved["windows"][2]["umd_text_length"], 245);

    const CliRun restore =
        run_cli(joined({"mv", "restore", file.path, "--json"}, fresh.over_udp()));
    EXPECT_EQ(restore.exit_code, 5) << restore.out;
    EXPECT_EQ(restore.json()["result"]["file_problem"], "bad-value");
    EXPECT_TRUE(contains(restore.err, "\"layout_windows\" 5 is what the unit reported"))
        << restore.err;

    // With the unit-wide fields mended, window 3's missing text is named.
    saved["layout_windows"] = 16;
    saved.erase("layout_windows_known");
    saved["resolution"] = "1080p60";
    saved.erase("resolution_known");
    TempFile mended("offtable-mended.json", saved.dump());
    const CliRun window = run_cli(joined({"mv", "restore", mended.path}, fresh.over_udp()));
    EXPECT_EQ(window.exit_code, 5);
    EXPECT_TRUE(contains(window.err, "window 3: \"umd_text\" is null: the unit reported no text"))
        << window.err;
    // Waited for a while: a request would have been logged by then.
    EXPECT_EQ(fresh.log(1, 300ms).size(), 0u);
}

// Restored onto such a unit, a file's layout, resolution and text differ from
// what it reports and are sent; the text it still reports without is no match.
TEST_F(OffTableUnit, IsNeverTakenForAUnitThatMatches) {
    Simulator factory({"--multiviewer", "--udp", "127.0.0.1:0"});
    ASSERT_TRUE(unit.ready() && factory.ready());
    TempFile file("factory-for-offtable.json");
    ASSERT_EQ(run_cli(joined({"mv", "backup", file.path}, factory.over_udp())).exit_code, 0);

    const CliRun run = run_cli(joined({"mv", "restore", file.path, "--json"}, unit.over_udp()));
    EXPECT_EQ(run.exit_code, 7) << run.out << run.err;
    Json j = run.json();
    Json changes = j["result"]["changes"];
    ASSERT_GE(changes.size(), 2u) << run.out;
    EXPECT_EQ(changes[0], (Json{{"field", "layout_windows"},
                                {"old", "5 (no layout this program knows)"},
                                {"new", "16"}}));
    EXPECT_EQ(changes[1], (Json{{"field", "resolution"},
                                {"old", "code 2 (no resolution this program knows)"},
                                {"new", "1080p60"}}));
    EXPECT_EQ(j["result"]["sent"],
              (Json{"layout 16 windows", "resolution 1080p60", "window 3 UMD text \"SDI 3\""}));
    // The unit took the layout and the resolution; its slot 3 still comes inverted.
    EXPECT_EQ(j["result"]["differences"], (Json{{{"field", "window 3 umd_text"},
                                                 {"old", "no text (slot length 245)"},
                                                 {"new", "\"SDI 3\""}}}));
}

// Run in a network namespace of its own, where nothing routes: every send fails
// at once.
std::vector<std::string> without_routes(const std::vector<std::string>& cli_args) {
    return joined({"-n", KV_CLI_PROGRAM}, cli_args);
}

bool can_drop_routes() {
    Child probe("/usr/bin/unshare", {"-n", "true"});
    return probe.started() && probe.wait_exit(5s) == 0;
}

struct Unsent {
    const char* name;
    std::vector<std::string> args;
};

void PrintTo(const Unsent& c, std::ostream* os) {
    *os << c.name;
}

class RequestNotSent : public testing::TestWithParam<Unsent> {};

// A read whose request never reached the link is exit 6, not a silence: it
// comes back at once, long before the read's bound.
TEST_P(RequestNotSent, IsNotSentAtOnce) {
    if (!can_drop_routes()) {
        GTEST_SKIP() << "no network namespace of its own here";
    }
    TempFile file("unsent.json", R"({"kind": "korvelin-multiviewer-state", "version": 1})");
    std::vector<std::string> args = GetParam().args;
    for (std::string& a : args) {
        if (a == "FILE") {
            a = file.path;
        }
    }
    if (GetParam().name == std::string("MultiviewerRestore")) {
        // A readable file, so that the unit is asked.
        Simulator factory({"--multiviewer", "--udp", "127.0.0.1:0"});
        ASSERT_TRUE(factory.ready());
        ASSERT_EQ(run_cli(joined({"mv", "backup", file.path}, factory.over_udp())).exit_code, 0);
    }
    const auto start = Clock::now();
    Child child(
        "/usr/bin/unshare",
        without_routes(joined(args, {"--ip", "10.20.30.40", "--local-port", "0", "--json"})));
    ASSERT_TRUE(child.started());
    const int code = child.wait_exit();
    const auto took = Clock::now() - start;
    EXPECT_EQ(code, 6) << child.out_text << child.err_text;
    Json j = Json::parse(child.out_text, nullptr, false);
    EXPECT_EQ(j["exit"], "not-sent") << child.out_text;
    EXPECT_TRUE(contains(j.value("error", ""), "could not send")) << child.out_text;
    // The multiviewer's bound is 200 ms, the switcher's about 1 s; starting the
    // program under the sanitizers takes part of it.
    EXPECT_LT(took, GetParam().args[0] == "matrix" ? 900ms : 190ms);
}

INSTANTIATE_TEST_SUITE_P(Table, RequestNotSent,
                         testing::Values(Unsent{"MultiviewerState", {"mv", "state"}},
                                         Unsent{"MultiviewerBackup", {"mv", "backup", "FILE"}},
                                         Unsent{"MultiviewerRestore", {"mv", "restore", "FILE"}},
                                         Unsent{"MatrixRoutes", {"matrix", "routes"}},
                                         Unsent{"MatrixBackup", {"matrix", "backup", "FILE"}},
                                         Unsent{"MultiviewerSet", {"mv", "lock", "on"}}),
                         [](const testing::TestParamInfo<Unsent>& info) {
                             return std::string(info.param.name);
                         });

struct BadArguments {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

void PrintTo(const BadArguments& c, std::ostream* os) {
    *os << c.name;
}

class MultiviewerCheck : public testing::TestWithParam<BadArguments> {};

// Named by --name, a unit is searched for first; wrong arguments end the run
// before that search, so the simulator the search would reach hears nothing.
TEST_P(MultiviewerCheck, RefusesBeforeAnySearch) {
    Simulator sim({"--multiviewer", "--udp", "127.0.0.1:0"});
    ASSERT_TRUE(sim.ready());
    const std::vector<std::string> by_name = {
        "--name",     "MULTIVIEW",    "--broadcast", "127.0.0.1", "--device-port",
        sim.udp_port, "--local-port", "0",           "--timeout", "1000"};
    const auto start = Clock::now();
    const CliRun run = run_cli(joined(joined({"mv"}, GetParam().args), by_name));
    EXPECT_EQ(run.exit_code, 2) << run.err;
    EXPECT_TRUE(contains(run.err, GetParam().message)) << run.err;
    EXPECT_LT(Clock::now() - start, 700ms) << "no 1 s search";
    // Waited for a while: a search would have been logged by then.
    EXPECT_EQ(sim.log(1, 300ms).size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MultiviewerCheck,
    testing::Values(
        BadArguments{"Layout5", {"layout", "5"}, "WINDOWS \"5\" is not a layout's window count"},
        BadArguments{"Window17", {"source", "17", "1"}, "WINDOW and SOURCE are numbers 1..16"},
        BadArguments{"Source0", {"source", "1", "0"}, "WINDOW and SOURCE are numbers 1..16"},
        BadArguments{"UmdWindow0", {"umd-text", "0", "CAM"}, "WINDOW \"0\" is not a window"},
        BadArguments{"UmdTooLong", {"umd-text", "1", "12345678901234567"}, "TEXT has 17"},
        BadArguments{"UmdMaybe", {"umd", "maybe"}, "\"maybe\" is neither on nor off"},
        BadArguments{"LockTwo", {"lock", "2"}, "\"2\" is neither on nor off"},
        BadArguments{"ColourPink", {"color", "umd-text", "Pink"}, "COLOUR \"Pink\" is none of"},
        BadArguments{"ColourList", {"color", "border", "Red"}, "WHICH \"border\" is none of"},
        BadArguments{"ColourWindow17",
                     {"color", "umd-back", "Red", "--window", "17"},
                     "--window 17: wants 1..16 or all"},
        BadArguments{"Resolution4k", {"resolution", "4k"}, "\"4k\" is none of 1080p60"},
        BadArguments{"AudioChannel17", {"audio-source", "17"}, "CHANNEL \"17\" is not a channel"},
        BadArguments{"SetIpBroadcast",
                     {"set-ip", "192.168.1.255", "255.255.255.0", "192.168.1.1"},
                     "broadcast address"}),
    [](const testing::TestParamInfo<BadArguments>& info) { return std::string(info.param.name); });

// The same search with good arguments does reach the simulator: the test above
// would see it.
TEST(MultiviewerCheck, GoodArgumentsSearch) {
    Simulator sim({"--multiviewer", "--udp", "127.0.0.1:0"});
    ASSERT_TRUE(sim.ready());
    const CliRun run =
        run_cli({"mv", "layout", "4", "--name", "MULTIVIEW", "--broadcast", "127.0.0.1",
                 "--device-port", sim.udp_port, "--local-port", "0", "--timeout", "1000"});
    EXPECT_NE(run.exit_code, 2) << run.err;
    EXPECT_GE(count_requests(sim, "0xFF discovery"), 1u);
}

}  // namespace
}  // namespace kv::cli_test
