/*
 * Runs the batch command as a child process against a simulated unit on loopback and checks exit
 * status, result lines and the requests the unit logged. Each test writes its commands to a
 * temporary file, and those that address the unit by name add the search options, so a discovery
 * request comes before the commands in the log. The log keeps growing while a simulator lives, so
 * a count taken after a second run includes the first run's requests.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli_support.h"

namespace kv::cli_test {
namespace {

// The simulators are started with port 0, so the port to search is known only once one is running
// and has to be read from it.
std::vector<std::string> search_at(const Simulator& sim) {
    return {"--broadcast", "127.0.0.1", "--device-port", sim.udp_port, "--local-port", "0"};
}

// A final newline adds no entry, but a blank line inside the text does, so the size checks below
// also catch stray blank lines in the output.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        lines.push_back(l);
    }
    return lines;
}

// Counts over the whole log, so a second search made between later commands shows up too.
std::size_t discoveries(const std::vector<Logged>& log) {
    std::size_t n = 0;
    for (const Logged& l : log) {
        n += l.description == "0xFF discovery" ? 1 : 0;
    }
    return n;
}

// Twenty commands naming one switcher by its list name, half through the
// batch's --name and half by their own: one search for all of them, then each
// command's bytes in order, one result line each.
TEST(Batch, TwentyCommandsOneSearch) {
    Simulator sim({"--matrix", "--name", "AB", "--number", "3", "--udp", "127.0.0.1:0"});
    ASSERT_TRUE(sim.ready());
    std::string text = "# the morning's routes\n\n";
    std::vector<std::string> expected_hex;
    for (int k = 0; k < 20; ++k) {
        // Inputs run 1 to 8 in turn while outputs step by 3, which also visits all eight before
        // repeating. For k = 19 this gives input 4 and output 2.
        const int input = 1 + k % 8;
        const int output = 1 + (k * 3) % 8;
        text += "matrix route " + std::to_string(input) + " " + std::to_string(output) +
                (k % 2 == 1 ? " --name AB" : "") + "\n";
        std::ostringstream hex;
        const std::string sent = std::to_string(input) + "V" + std::to_string(output) + ".";
        for (std::size_t i = 0; i < sent.size(); ++i) {
            // Without the cast to int the stream would print the character itself. "1V1." becomes
            // "31 56 31 2E".
            hex << (i ? " " : "") << std::uppercase << std::hex << int(sent[i]);
        }
        expected_hex.push_back(hex.str());
    }
    const TempFile file("twenty.batch", text);
    const CliRun run = run_cli(joined({"batch", file.path, "--name", "AB"}, search_at(sim)));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto out = lines_of(run.out);
    ASSERT_EQ(out.size(), 20u) << run.out;
    // The comment and the blank line at the top count as lines, so the first command reports 3 and
    // the twentieth 22.
    EXPECT_EQ(out[0], "3: ok: matrix route 1 1: sent: input 1 to output 1") << out[0];
    EXPECT_EQ(out[19].rfind("22: ok: matrix route 4 2 --name AB: sent: ", 0), 0u) << out[19];

    const auto log = sim.log(21);
    ASSERT_EQ(log.size(), 21u);
    EXPECT_EQ(discoveries(log), 1u);
    EXPECT_EQ(log[0].description, "0xFF discovery");
    for (std::size_t k = 0; k < 20; ++k) {
        EXPECT_EQ(log[k + 1].hex, expected_hex[k]) << "command " << k + 1;
    }
}

// With --json every command is one object on one line, with the line it came
// from; the batch's own object comes last and counts the searches.
TEST(Batch, JsonIsOneObjectALine) {
    Simulator sim({"--matrix", "--name", "AB", "--udp", "127.0.0.1:0"});
    ASSERT_TRUE(sim.ready());
    const TempFile file("json.batch", "matrix one-to-all 2\nmatrix routes\n");
    const CliRun run =
        run_cli(joined({"batch", file.path, "--name", "AB", "--json"}, search_at(sim)));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto out = lines_of(run.out);
    ASSERT_EQ(out.size(), 3u) << run.out;
    const Json one = Json::parse(out[0]);
    EXPECT_EQ(one["command"], "matrix one-to-all");
    EXPECT_EQ(one["line"], 1);
    EXPECT_EQ(one["ok"], true);
    EXPECT_EQ(one["device"]["type"], 0x82);
    const Json two = Json::parse(out[1]);
    EXPECT_EQ(two["line"], 2);
    ASSERT_EQ(two["result"]["routes"].size(), 8u);
    // The read-back runs after the first line set every output to input 2, so index 6, output 7,
    // must show input 2.
    EXPECT_EQ(two["result"]["routes"][6], (Json{{"output", 7}, {"input", 2}}));
    const Json end = Json::parse(out[2]);
    EXPECT_EQ(end["command"], "batch");
    EXPECT_EQ(end["result"]["searches"], 1);
    EXPECT_EQ(end["result"]["ran"], 2);
    EXPECT_EQ(discoveries(sim.log(3)), 1u);
}

// A failing command stops the batch there (its exit status is the batch's);
// --keep-going runs the rest and still ends with the first failure's status.
TEST(Batch, StopsAtTheFirstFailureUnlessKeepGoing) {
    Simulator sim({"--matrix", "--name", "AB", "--udp", "127.0.0.1:0"});
    ASSERT_TRUE(sim.ready());
    // The second line is well formed and fails only once the unit turns out to be a switcher, so
    // the check made beforehand lets it through and the first line has already been sent.
    const TempFile file("failing.batch", "matrix one-to-all 5\nmv border off\nmatrix one-to-one\n");
    const CliRun stopped = run_cli(joined({"batch", file.path, "--name", "AB"}, search_at(sim)));
    EXPECT_EQ(stopped.exit_code, 1);
    const auto out = lines_of(stopped.out);
    ASSERT_EQ(out.size(), 2u) << stopped.out;
    EXPECT_EQ(out[1],
              "2: not-found: mv border off: \"AB_127.0.0.1\" is no multiviewer (device type 0x82)");
    EXPECT_NE(stopped.err.find("line 2 failed (not-found)"), std::string::npos) << stopped.err;
    const auto log = sim.log(2);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].hex, "35 41 6C 6C 2E");  // "5All."; one-to-one never went

    const CliRun all = run_cli(
        joined({"batch", file.path, "--name", "AB", "--keep-going", "--json"}, search_at(sim)));
    EXPECT_EQ(all.exit_code, 1);
    const auto objects = lines_of(all.out);
    ASSERT_EQ(objects.size(), 4u) << all.out;
    EXPECT_EQ(Json::parse(objects[1])["exit"], "not-found");
    EXPECT_EQ(Json::parse(objects[2])["ok"], true);
    EXPECT_EQ(Json::parse(objects[3])["result"]["failed"], 1);
    // Two entries remain from the stopped run. This run adds a discovery, "5All." again and the
    // last command, which lands at index 4; the failing line adds nothing.
    const auto more = sim.log(5);
    ASSERT_EQ(more.size(), 5u);
    EXPECT_EQ(more[4].hex, "41 6C 6C 23 2E");  // "All#."
}

// Every line is checked before the first one runs: a mistake anywhere sends
// nothing at all.
TEST(Batch, AMistakeAnywhereSendsNothing) {
    Simulator sim({"--matrix", "--name", "AB", "--udp", "127.0.0.1:0"});
    ASSERT_TRUE(sim.ready());
    struct Case {
        std::string text;
        std::string message;
    };
    // The first two cases open with a valid command, whose bytes would reach the log if lines were
    // run as they were checked.
    for (const Case& c :
         {Case{"matrix one-to-all 2\nmatrix route 9 1\n", "line 2: INPUT \"9\" is not an input"},
          Case{"matrix one-to-all 2\n\nmatrix zoom\n", "line 3: unknown command \"zoom\""},
          Case{"matrix one-to-all 2 --timeout 5\n", "line 1: --timeout 5: wants"},
          Case{"mv umd-text 1 \"CAM 1\n", "line 1: a quote is left open"},
          Case{"matrix watch\n", "line 1: matrix watch does not end"}}) {
        SCOPED_TRACE(c.text);
        const TempFile file("mistake.batch", c.text);
        const CliRun run = run_cli(joined({"batch", file.path, "--name", "AB"}, search_at(sim)));
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // One simulator serves all the cases, so a single look at the end covers every run. Zero
    // entries means that not even a discovery was sent.
    EXPECT_EQ(sim.log(1, 300ms).size(), 0u);
}

// "-" reads the commands from standard input; quoted words keep their blanks.
TEST(Batch, FromStandardInput) {
    Simulator sim({"--multiviewer", "--udp", "127.0.0.1:0"});
    ASSERT_TRUE(sim.ready());
    const TempFile file("stdin.batch", "mv umd-text 2 \"CAM 2\"\nmv umd-text 3 'A \"B\"'\n");
    std::string command = std::string(KV_CLI_PROGRAM) + " batch -";
    for (const std::string& a : sim.over_udp()) {
        // The shell splits this string at blanks, so the options and paths put into it must
        // contain none.
        command += " " + a;
    }
    Child shell("/bin/sh", {"-c", command + " < " + file.path});
    ASSERT_TRUE(shell.started());
    EXPECT_EQ(shell.wait_exit(), 0) << shell.err_text;
    // The command is echoed with its quotes as typed, while the result puts plain double quotes
    // round the text without escaping those inside it.
    EXPECT_EQ(shell.out_text,
              "1: ok: mv umd-text 2 \"CAM 2\": sent: window 2 UMD text \"CAM 2\"\n"
              "2: ok: mv umd-text 3 'A \"B\"': sent: window 3 UMD text \"A \"B\"\"\n");
    // The unit is addressed directly here, so the log holds the two commands and no discovery.
    const auto log = sim.log(2);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].description.find("CAM 2"), std::string::npos) << log[0].line;
    EXPECT_NE(log[1].description.find("A \"B\""), std::string::npos) << log[1].line;
}

}  // namespace
}  // namespace kv::cli_test
