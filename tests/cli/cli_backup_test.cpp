/*
 * Checks that a device's settings can be saved to a file and put back, by running the command line
 * against simulated units. Each test starts its simulators, runs the commands, and compares exit
 * status, standard output, standard error and JSON with what is expected. Where it matters what
 * reached a unit, the simulator's request log is read as well, so the order of the commands in a
 * test decides which log entry is which.
 */
#include <gtest/gtest.h>

#include "cli_support.h"

namespace kv::cli_test {
namespace {

// A multiviewer far from its defaults, locked.
const char* kBusyState =
    "window_count = 9\nresolution_code = 14\nresolution_enable = 1\numd_enable = 0\n"
    "audio_meter_enable = 0\naudio_source = 7\nborder_enable = 0\nlock = 1\n"
    "window_source = 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 1\n"
    "umd_text_color = 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 0\numd_back_color = 4\n"
    "resolution_text_color = 6\nresolution_back_color = 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 2\n"
    "umd.1 = 摄像机 1\numd.2 = STUDIO B\numd.16 = 1234567890123456\n";

// The link over which the second unit is restored; the backup of the first one goes over UDP in
// both cases.
enum class Over { Udp, Pty };

class MultiviewerRestore : public testing::TestWithParam<Over> {
protected:
    // Picks the device options for the unit under test. That unit is started with both --udp and
    // --pty, so one setup serves either parameter.
    std::vector<std::string> at(const Simulator& sim) const {
        return GetParam() == Over::Udp ? sim.over_udp() : sim.over_pty();
    }
};

// Backed up from one unit and restored onto a fresh one whose lock is on: the
// dry run sends nothing, the restore unlocks first, locks again last, and the
// second unit then reports what the file holds.
TEST_P(MultiviewerRestore, BackupThenRestoreOntoALockedUnit) {
    TempFile a_state("a.state", kBusyState);
    // Only the lock is set here, so every other setting starts at the simulator's default and
    // shows up as a change wherever kBusyState differs.
    TempFile b_state("b.state", "lock = 1\n");
    Simulator a({"--multiviewer", "--state", a_state.path, "--udp", "127.0.0.1:0"});
    Simulator b({"--multiviewer", "--state", b_state.path, "--udp", "127.0.0.1:0", "--pty"});
    ASSERT_TRUE(a.ready() && b.ready());
    TempFile file("mv.json");

    const CliRun backup = run_cli(joined({"mv", "backup", file.path}, a.over_udp()));
    ASSERT_EQ(backup.exit_code, 0) << backup.err;
    EXPECT_EQ(backup.out, "saved the multiviewer's state to " + file.path + "\n");
    const Json saved = Json::parse(file.read());
    EXPECT_EQ(saved["lock"], true);
    // Text outside ASCII has to come through the device protocol and the JSON file unharmed.
    EXPECT_EQ(saved["windows"][0]["umd_text"], "摄像机 1");

    const CliRun dry = run_cli(joined({"mv", "restore", file.path, "--dry-run"}, at(b)));
    ASSERT_EQ(dry.exit_code, 0) << dry.err;
    // The layout has to be the first change listed, directly under the heading.
    EXPECT_NE(dry.out.find("changes:\n  layout_windows: 16 -> 9\n"), std::string::npos) << dry.out;
    EXPECT_NE(dry.out.find("  window 1 umd_text: \"SDI 1\" -> \"摄像机 1\"\n"), std::string::npos);
    const std::size_t first = dry.out.find("would send: ");
    ASSERT_NE(first, std::string::npos);
    // The 26 characters are the whole first line (20), its line break (1) and the "would" of the
    // next line (5), so the unlock stands alone on its line and another command follows it.
    EXPECT_EQ(dry.out.substr(first, 26), "would send: lock off\nwould");
    const std::string last = "would send: lock on\n";
    // Compared with the very end of the output, so nothing may be listed after the lock goes back
    // on.
    EXPECT_EQ(dry.out.substr(dry.out.size() - last.size()), last);

    const CliRun restore = run_cli(joined({"mv", "restore", file.path, "--json"}, at(b)));
    ASSERT_EQ(restore.exit_code, 0) << restore.err;
    const Json j = restore.json();
    EXPECT_EQ(j["result"]["verified"], true);
    EXPECT_EQ(j["result"]["differences"], Json::array());
    const Json& sent = j["result"]["sent"];
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent.front(), "lock off");
    EXPECT_EQ(sent.back(), "lock on");
    EXPECT_EQ(j["result"]["commands"], sent);
    // Seven single settings, 16 window sources, 3 UMD texts, 15 UMD text colours and three more
    // colour lists of 16 make 89. The lock is not counted because both units start locked,
    // although it is switched off and on around the rest. One text colour of the 16 already has
    // its default value.
    EXPECT_EQ(j["result"]["changes"].size(), 1 + 1 + 1 + 1 + 1 + 1 + 1 + 16 + 3 + 15 + 16 + 16 + 16)
        << j["result"]["changes"].dump(1);

    // The unit saw: the dry run's read (and nothing else), the restore's read,
    // the set commands with the lock's two ends round them, the check's read.
    const auto log = b.log(sent.size() + 3);
    ASSERT_EQ(log.size(), sent.size() + 3);
    EXPECT_EQ(log[0].description, "0x32 get all data");
    EXPECT_EQ(log[1].description, "0x32 get all data") << "the dry run sent nothing";
    EXPECT_EQ(log[2].description, "0x50 lock: off");
    EXPECT_EQ(log[log.size() - 2].description, "0x50 lock: on");
    EXPECT_EQ(log.back().description, "0x32 get all data");

    // What the second unit now reports is the file, field for field.
    const CliRun state = run_cli(joined({"mv", "state", "--json"}, at(b)));
    ASSERT_EQ(state.exit_code, 0) << state.err;
    EXPECT_EQ(state.json()["result"]["state"], saved);

    // Nothing left to do the second time.
    const CliRun again = run_cli(joined({"mv", "restore", file.path}, at(b)));
    // Finding no difference is a success, and the unit is still read back to confirm it.
    EXPECT_EQ(again.exit_code, 0) << again.err;
    EXPECT_EQ(again.out, "no changes: the unit already holds what " + file.path +
                             " holds\nread back: the unit matches the file\n");
    const CliRun quiet = run_cli(joined({"mv", "restore", file.path, "--json"}, at(b)));
    const Json none = quiet.json();
    // The unit is locked, yet not even the unlock and lock pair is sent when there is nothing to
    // change between them.
    EXPECT_EQ(none["result"]["sent"], Json::array());
    EXPECT_EQ(none["result"]["changes"], Json::array());
    EXPECT_EQ(none["result"]["verified"], true);
}

// The generator ends the test names in Udp and Pty in place of the index numbers 0 and 1.
INSTANTIATE_TEST_SUITE_P(Links, MultiviewerRestore, testing::Values(Over::Udp, Over::Pty),
                         [](const auto& info) {
                             return std::string(info.param == Over::Udp ? "Udp" : "Pty");
                         });

// A unit that reads back otherwise than it was told ends in exit status 7 with
// the differences listed. (The simulator inverts the lock byte of every reply.)
TEST(MultiviewerRestoreCheck, AUnitThatReadsBackOtherwiseIsAMismatch) {
    Simulator source({"--multiviewer", "--udp", "127.0.0.1:0"});
    // Both units hold the defaults, with the lock off, but this one reports it as on. The restore
    // therefore sees one change, sends one command, and still reads the old value afterwards.
    Simulator liar({"--multiviewer", "--udp", "127.0.0.1:0", "--flip", "601"});
    ASSERT_TRUE(source.ready() && liar.ready());
    TempFile file("factory.json");
    ASSERT_EQ(run_cli(joined({"mv", "backup", file.path}, source.over_udp())).exit_code, 0);
    const CliRun run = run_cli(joined({"mv", "restore", file.path, "--json"}, liar.over_udp()));
    EXPECT_EQ(run.exit_code, 7) << run.err;
    const Json j = run.json();
    EXPECT_EQ(j["ok"], false);
    EXPECT_EQ(j["exit"], "mismatch");
    EXPECT_EQ(j["result"]["verified"], false);
    // The file wants the lock off, so no closing "lock on" follows as it does when a locked state
    // is restored.
    EXPECT_EQ(j["result"]["sent"], (Json{"lock off"}));
    // The outer parentheses keep the commas inside the braces from being taken as separators of
    // macro arguments.
    EXPECT_EQ(j["result"]["differences"],
              (Json{{{"field", "lock"}, {"old", "on"}, {"new", "off"}}}));
    // The message goes to standard error even with --json, and its count agrees with the single
    // difference in the object.
    EXPECT_NE(run.err.find("the unit did not take every setting (1 differ)"), std::string::npos);
}

// One unusable file and how it is reported: `problem` must equal the code in the JSON result,
// while `message` need only occur somewhere in the error text.
struct BadFile {
    const char* name;
    std::string text;  // empty: no file at all
    const char* command;
    const char* problem;
    const char* message;
};

class RestoreRefusal : public testing::TestWithParam<BadFile> {};

// A file that cannot be used ends the restore with exit status 5 before anything
// reaches the unit.
TEST_P(RestoreRefusal, EndsBeforeAnythingIsSent) {
    // Wrapping the literal in a std::string compares the characters; two const char pointers would
    // be compared by address.
    Simulator sim({GetParam().command == std::string("matrix") ? "--matrix" : "--multiviewer",
                   "--udp", "127.0.0.1:0"});
    ASSERT_TRUE(sim.ready());
    TempFile file(std::string("bad-") + GetParam().name, GetParam().text);
    const CliRun run =
        run_cli(joined({GetParam().command, "restore", file.path, "--json"}, sim.over_udp()));
    EXPECT_EQ(run.exit_code, 5) << run.err;
    const Json j = run.json();
    EXPECT_EQ(j["exit"], "file");
    EXPECT_EQ(j["result"]["file_problem"], GetParam().problem);
    EXPECT_NE(j["error"].get<std::string>().find(GetParam().message), std::string::npos)
        << j["error"];
    // The first request the unit sees is the one sent after.
    const std::string read = GetParam().command == std::string("matrix") ? "routes" : "state";
    ASSERT_EQ(run_cli(joined({GetParam().command, read}, sim.over_udp())).exit_code, 0);
    const auto log = sim.log(1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].description == "0x32 get all data" ||
                log[0].description == "0x52 route read-back");
}

// StateToMatrix holds no settings and NewerFormat no routes, yet they are reported for kind and
// version, so those two are judged before the contents. Input9 is complete apart from one value,
// which makes that value the only thing to complain about; its range starts at 0, unlike the
// inputs 1..8 of the route command.
INSTANTIATE_TEST_SUITE_P(
    Table, RestoreRefusal,
    testing::Values(
        BadFile{"Missing", "", "multiviewer", "unreadable", "No such file or directory"},
        BadFile{"NotJson", "routes: 1 2 3", "matrix", "not-json", "not JSON"},
        BadFile{"RoutesToMultiviewer",
                R"({"kind": "korvelin-matrix-routes", "version": 1, "routes": []})", "multiviewer",
                "wrong-kind",
                "the file holds a matrix switcher's routes, not a multiviewer's state"},
        BadFile{"StateToMatrix", R"({"kind": "korvelin-multiviewer-state", "version": 1})",
                "matrix", "wrong-kind",
                "the file holds a multiviewer's state, not a matrix switcher's routes"},
        BadFile{"NewerFormat", R"({"kind": "korvelin-matrix-routes", "version": 9})", "matrix",
                "bad-version", "format version 9 is not known"},
        BadFile{"Input9",
                R"({"kind": "korvelin-matrix-routes", "version": 1, "routes": [)"
                R"({"output": 1, "input": 9}, {"output": 2, "input": 1},)"
                R"({"output": 3, "input": 1}, {"output": 4, "input": 1},)"
                R"({"output": 5, "input": 1}, {"output": 6, "input": 1},)"
                R"({"output": 7, "input": 1}, {"output": 8, "input": 1}]})",
                "matrix", "bad-value", "output 1: \"input\" 9 is out of range (0..8)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The unit answers normally here; the directory is what is missing. The exit status is the same 5
// as for a file that cannot be read, and "not-written" tells the two apart.
TEST(BackupFile, ThatCannotBeWrittenIsAFileProblem) {
    Simulator sim({"--matrix", "--udp", "127.0.0.1:0"});
    ASSERT_TRUE(sim.ready());
    const CliRun run = run_cli(
        joined({"matrix", "backup", "/nonexistent-dir/routes.json", "--json"}, sim.over_udp()));
    EXPECT_EQ(run.exit_code, 5);
    EXPECT_EQ(run.json()["result"]["file_problem"], "not-written");
    EXPECT_NE(run.err.find("cannot write /nonexistent-dir/routes.json"), std::string::npos)
        << run.err;
}

}  // namespace
}  // namespace kv::cli_test
