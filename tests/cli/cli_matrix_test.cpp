/*
 * Runs the command-line tool as a child process against a simulated matrix switcher and checks
 * both ends: what the tool prints and what the simulator logged as received. A test starts a
 * Simulator, stops if it is not ready, appends the options of the link under test to the command,
 * and runs it to its end with run_cli. The simulator's log keeps growing while the object lives,
 * so the indexes a test expects follow from the order of its runs. Adding, removing or reordering
 * a run moves the later indexes.
 */
#include <gtest/gtest.h>

#include "cli_support.h"

namespace kv::cli_test {
namespace {

// Each case runs once over loopback UDP and once over a pseudo-terminal.
enum class Over { Udp, Pty };

// The result becomes the suffix of the test's name, where GoogleTest accepts only letters, digits
// and underscores.
std::string name_of(Over over) {
    return over == Over::Udp ? "Udp" : "Pty";
}

class MatrixOver : public testing::TestWithParam<Over> {
protected:
    // These options go at the end of a command, so the same arguments can be tried on either link.
    // The simulator must have opened the matching front end, or the port or path in them is empty.
    std::vector<std::string> at(const Simulator& sim) const {
        return GetParam() == Over::Udp ? sim.over_udp() : sim.over_pty();
    }
    // This is the word in the simulator's log. The tool's JSON has its own word for UDP,
    // "network".
    const char* link() const { return GetParam() == Over::Udp ? "udp" : "serial"; }
};

struct RouteCase {
    std::vector<std::string> args;
    // The bytes are ASCII: 33 56 31 2C 34 2C 38 2E reads "3V1,4,8.", which is input 3 to outputs
    // 1, 4 and 8.
    const char* hex;   // the routing text the switcher received
    const char* sent;  // what the tool says it sent
};

// The three routing commands: the switcher receives the panel's own texts.
TEST_P(MatrixOver, RoutingCommandsSendThePanelsTexts) {
    // Port 0 lets the system choose a free port; the simulator prints it and the helper picks it
    // up from there.
    Simulator sim({"--matrix", "--udp", "127.0.0.1:0", "--pty"});
    ASSERT_TRUE(sim.ready());
    const std::vector<RouteCase> cases{
        {{"route", "3", "1,4", "8"}, "33 56 31 2C 34 2C 38 2E", "sent: input 3 to outputs 1, 4, 8"},
        {{"route", "2", "5"}, "32 56 35 2E", "sent: input 2 to output 5"},
        {{"one-to-all", "6"}, "36 41 6C 6C 2E", "sent: input 6 to every output"},
        {{"one-to-one"}, "41 6C 6C 23 2E", "sent: every input to its own output"},
    };
    // One simulator serves all the cases, so case i must leave exactly i + 1 requests in the log.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const CliRun run = run_cli(joined(joined({"matrix"}, cases[i].args), at(sim)));
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.out, std::string(cases[i].sent) + "\n");
        // The call waits for the request to show up in the log, since the tool may exit before the
        // simulator's line has been read.
        const auto log = sim.log(i + 1);
        ASSERT_EQ(log.size(), i + 1);
        EXPECT_EQ(log[i].hex, cases[i].hex);
        EXPECT_EQ(log[i].link, link());
    }
}

// The routes read back, as text and as JSON, are the switcher's.
TEST_P(MatrixOver, RoutesAreReadBack) {
    // The position in the list is the output and the value is its input: output 3 takes input 1
    // and output 8 takes input 5.
    TempFile state("routes.state", "route = 3 3 1 8 2 2 7 5\n");
    Simulator sim({"--matrix", "--state", state.path, "--udp", "127.0.0.1:0", "--pty"});
    ASSERT_TRUE(sim.ready());
    const CliRun text = run_cli(joined({"matrix", "routes"}, at(sim)));
    ASSERT_EQ(text.exit_code, 0) << text.err;
    // The first line has 18 characters with its newline and "output 2: input " has 16, which makes
    // the 34 compared here.
    EXPECT_EQ(text.out.substr(0, 34), "output 1: input 3\noutput 2: input ");
    EXPECT_NE(text.out.find("output 8: input 5\n"), std::string::npos) << text.out;

    const CliRun run = run_cli(joined({"matrix", "routes", "--json"}, at(sim)));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const Json j = run.json();
    // Output that does not parse gives a discarded value instead of an exception, so this stops
    // the test before the fields are looked up.
    ASSERT_TRUE(j.is_object()) << run.out;
    EXPECT_EQ(j["ok"], true);
    EXPECT_EQ(j["command"], "matrix routes");
    EXPECT_EQ(j["device"]["link"], GetParam() == Over::Udp ? "network" : "serial");
    std::vector<int> inputs;
    for (const Json& r : j["result"]["routes"]) {
        inputs.push_back(r["input"].get<int>());
    }
    EXPECT_EQ(inputs, (std::vector<int>{3, 3, 1, 8, 2, 2, 7, 5}));
    // The read-back frame is fixed: type 0x82, number 1, whatever the device.
    const auto log = sim.log(2);
    ASSERT_EQ(log.size(), 2u);
    // The links differ in the seventh byte, 01 or 00, and so in the sum near the end: A5 + 6C + 14
    // + 82 + 01 + 01 + 52 is 0x1FB, sent low byte first as FB 01, and one less over the serial
    // line.
    EXPECT_EQ(log[1].hex, GetParam() == Over::Udp
                              ? "A5 6C 14 00 82 01 01 00 00 00 00 00 00 00 00 00 52 FB 01 AE"
                              : "A5 6C 14 00 82 01 00 00 00 00 00 00 00 00 00 00 52 FA 01 AE");
}

// A backup of one switcher restored onto another makes the second route as the
// first; only the outputs that differ are sent.
TEST_P(MatrixOver, BackupThenRestoreOntoAnotherSwitcher) {
    TempFile a_state("a.state", "route = 4 4 4 1 2 3 8 8\n");
    Simulator a({"--matrix", "--state", a_state.path, "--udp", "127.0.0.1:0"});
    Simulator b({"--matrix", "--udp", "127.0.0.1:0", "--pty"});
    ASSERT_TRUE(a.ready() && b.ready());
    // Without a text no file is created; the object only reserves the path and removes what the
    // backup writes there.
    TempFile file("routes.json");
    const CliRun backup = run_cli(joined({"matrix", "backup", file.path}, a.over_udp()));
    ASSERT_EQ(backup.exit_code, 0) << backup.err;
    EXPECT_EQ(Json::parse(file.read())["kind"], "korvelin-matrix-routes");

    const CliRun dry = run_cli(joined({"matrix", "restore", file.path, "--dry-run"}, at(b)));
    ASSERT_EQ(dry.exit_code, 0) << dry.err;
    EXPECT_NE(dry.out.find("  output 1: 1 -> 4\n"), std::string::npos) << dry.out;
    EXPECT_NE(dry.out.find("would send: input 4 to outputs 1, 2, 3\n"), std::string::npos);

    const CliRun restore = run_cli(joined({"matrix", "restore", file.path, "--json"}, at(b)));
    ASSERT_EQ(restore.exit_code, 0) << restore.err;
    const Json j = restore.json();
    EXPECT_EQ(j["result"]["verified"], true);
    EXPECT_EQ(j["result"]["dry_run"], false);
    // Switcher b starts with each output on its own input. Seven outputs differ from the backup,
    // and grouping them by input in ascending order leaves five texts. Output 8 already has input
    // 8, so it is not named.
    EXPECT_EQ(j["result"]["sent"],
              (Json{"input 1 to output 4", "input 2 to output 5", "input 3 to output 6",
                    "input 4 to outputs 1, 2, 3", "input 8 to output 7"}));

    // The dry run's read, the restore's read, five texts, the check's read.
    const auto log = b.log(8);
    ASSERT_EQ(log.size(), 8u);
    EXPECT_EQ(log[0].description, "0x52 route read-back");
    EXPECT_EQ(log[1].description, "0x52 route read-back") << "the dry run sends nothing";
    EXPECT_EQ(log[2].hex, "31 56 34 2E");              // "1V4."
    // Two reads and the texts for inputs 1, 2 and 3 come first, which puts input 4 at index 5.
    EXPECT_EQ(log[5].hex, "34 56 31 2C 32 2C 33 2E");  // "4V1,2,3."
    EXPECT_EQ(log[7].description, "0x52 route read-back");

    // A separate run reads the routes again, so the result does not rest only on the restore's own
    // "verified".
    const CliRun routes = run_cli(joined({"matrix", "routes", "--json"}, at(b)));
    ASSERT_EQ(routes.exit_code, 0) << routes.err;
    const Json read = routes.json();
    std::vector<int> inputs;
    for (const Json& r : read["result"]["routes"]) {
        inputs.push_back(r["input"].get<int>());
    }
    EXPECT_EQ(inputs, (std::vector<int>{4, 4, 4, 1, 2, 3, 8, 8}));
}

INSTANTIATE_TEST_SUITE_P(Links, MatrixOver, testing::Values(Over::Udp, Over::Pty),
                         [](const auto& info) { return name_of(info.param); });

}  // namespace
}  // namespace kv::cli_test
