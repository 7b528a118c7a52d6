/*
 * Runs the command line tool against a simulated matrix switcher and checks three things for a
 * run: the exit status, the text or JSON it prints, and the frames the simulator logged. Bad
 * arguments are expected to end with status 2, a read-back without a reply with 3, a refused
 * output with 7. A simulator keeps its routes and its log across the runs of one test, so log
 * indexes, counts and expected routes depend on the order of the runs before them. Panel names and
 * presets reach the tool through an environment variable that has to be set before it starts.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "cli_support.h"

namespace kv::cli_test {
namespace {

// The simulators listen on port 0 of the loopback address, so the real port is known only once one
// is up. Passing that port as the device port makes the search reach this simulator and no other.
std::vector<std::string> search_at(const Simulator& sim) {
    return {"--broadcast", "127.0.0.1", "--device-port", sim.udp_port, "--local-port", "0"};
}

// Element i is the input on output i + 1, as long as the tool lists the routes in output order;
// the output number itself is not looked at.
std::vector<int> routes_of(const CliRun& run) {
    std::vector<int> inputs;
    const Json j = run.json();
    for (const Json& r : j["result"]["routes"]) {
        inputs.push_back(r["input"].get<int>());
    }
    return inputs;
}

// The panel's configuration folder under a folder of the test's own, so the
// tool reads the names and presets written here and never the user's.
class PanelConfig {
public:
    // The process id keeps test programs running side by side apart, but two objects in one
    // process would get the same folder, so only one may be alive at a time. Construct it before
    // running the tool, which inherits the variable from this process.
    PanelConfig()
        : root_(testing::TempDir() + "kv-cli-config-" + std::to_string(getpid())),
          folder(root_ + "/KORVELIN Matrix Control") {
        std::filesystem::create_directories(folder + "/presets/switcher");
        // The text is copied into earlier_ before setenv, since the pointer getenv returns may
        // stop being valid once the variable changes.
        const char* earlier = std::getenv("XDG_CONFIG_HOME");
        if (earlier != nullptr) {
            earlier_ = earlier;
        }
        setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    }
    // The optional tells a variable that was unset from one that was set but empty: the first is
    // removed again, the second gets its empty value back.
    ~PanelConfig() {
        if (earlier_) {
            setenv("XDG_CONFIG_HOME", earlier_->c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
        std::filesystem::remove_all(root_);
    }
    // A copy would restore the variable and delete the folder at its own end, while the other
    // object still relies on both.
    PanelConfig(const PanelConfig&) = delete;
    PanelConfig& operator=(const PanelConfig&) = delete;

    // `leaf` may name a subfolder, but only one the constructor made, as ofstream creates no
    // folders. The temporary stream closes at the end of the statement, so the text is on disk
    // before the tool is started.
    void write(const std::string& leaf, const std::string& text) const {
        std::ofstream(folder + "/" + leaf) << text;
    }

private:
    std::string root_;
    std::optional<std::string> earlier_;

public:
    // Declared after root_ on purpose: members are initialised in declaration order and this one
    // is built from root_.
    std::string folder;
};

// The panel's input-names.json: switcher "AB" kept under two numbers whose names
// disagree on CAM, and the switcher at 127.0.0.1 under its address.
const char kPanelNames[] = R"({"switchers": {
    "name:AB number:1": ["", "", "CAM", "", "", "", "", "Studio Gäst"],
    "name:AB number:2": ["", "", "", "", "CAM", "", "", ""],
    "address:127.0.0.1": ["Desk", "", "", "", "", "", "Studio Gäst", ""]}})";

// One row of bad arguments. `name` becomes the end of the test's name, so it has to be unique and
// made of letters and digits; `message` only has to occur somewhere in the error text.
struct Refused {
    const char* name;
    // An argument that is exactly NAMES or SALVO is replaced by the path of a temporary file,
    // because those paths do not exist yet when the table is built.
    std::vector<std::string> args;  // after "matrix"
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Refused. A failing row is then shown by its name.
void PrintTo(const Refused& refused, std::ostream* out) {
    *out << refused.name;
}

class ChecksBeforeTraffic : public testing::TestWithParam<Refused> {};

// Whatever the arguments get wrong is said at once with exit status 2: no
// search runs for --name (it would hold the run 2 s) and the switcher is sent
// nothing.
TEST_P(ChecksBeforeTraffic, Exit2WithNothingSentAndNoSearch) {
    PanelConfig config;
    // Every row runs with these names in place. "Desk" is kept only for the address, so a run with
    // --name AB must not find it; CAM is input 3 under one number and input 5 under the other,
    // which makes it ambiguous until a search has told the number.
    config.write("input-names.json", kPanelNames);
    TempFile names("check.names", "1 Desk\n");
    TempFile salvo("check.salvo", "3:1\n# a comment\n4:2,1\n");
    Simulator sim({"--matrix", "--name", "AB", "--udp", "127.0.0.1:0"});
    ASSERT_TRUE(sim.ready());
    std::vector<std::string> args = {"matrix"};
    for (std::string a : GetParam().args) {
        args.push_back(a == "NAMES" ? names.path : a == "SALVO" ? salvo.path : a);
    }
    const auto start = Clock::now();
    // The options for the search are complete and correct, so a refusal can only come from the
    // row's own arguments.
    const CliRun run = run_cli(joined(joined(args, {"--name", "AB", "--json"}), search_at(sim)));
    const auto took = Clock::now() - start;
    EXPECT_EQ(run.exit_code, 2) << run.err;
    // 1500 ms lies between a run that stops at once and the 2 s window, which leaves room for a
    // slow machine on the one side and still catches a search on the other.
    EXPECT_LT(took, 1500ms) << "the search's 2 s ran first";
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    const Json j = run.json();
    // An assertion, because the lookups below need an object; run.out shows what was printed
    // instead.
    ASSERT_TRUE(j.is_object()) << run.out;
    EXPECT_EQ(j["exit"], "bad-arguments");
    EXPECT_FALSE(j.contains("device"));
    // Waits a little for a frame that should not come. The text after << is evaluated only when
    // the check fails, and then there is an entry 0 to show.
    EXPECT_EQ(sim.log(1, 300ms).size(), 0u) << sim.log()[0].line;
}

// The rows cover numbers out of range, outputs given twice, names, salvo files and presets. A
// duplicate is caught across arguments too: "1,4" followed by "1" repeats output 1, and "3:1,4"
// with "5:4" gives output 4 to two inputs.
INSTANTIATE_TEST_SUITE_P(
    Table, ChecksBeforeTraffic,
    testing::Values(
        Refused{"Input9", {"route", "9", "1"}, "INPUT \"9\" is not an input 1..8"},
        Refused{"Output9", {"route", "3", "9"}, "OUTPUT: \"9\" is not a number 1..8"},
        Refused{"OutputTwice", {"route", "3", "1,4", "1"}, "OUTPUT: 1 is given twice"},
        Refused{"OneToAll0", {"one-to-all", "0"}, "INPUT \"0\" is not an input 1..8"},
        Refused{"UnknownName",
                {"route", "Desk 2", "1", "--names", "NAMES"},
                "no input is named \"Desk 2\" in the names in"},
        Refused{"NameTheSwitcherDoesNotHave",
                {"route", "Desk", "1"},
                "no input is named \"Desk\" in the panel's names for name:AB number:"},
        Refused{
            "AmbiguousName", {"one-to-all", "cam"}, "\"cam\" names more than one input (3 and 5)"},
        Refused{"SalvoOutputTwice",
                {"salvo", "3:1,4", "5:4"},
                "output 4 is given twice (to input 3 and input 5)"},
        Refused{"SalvoFileOutputTwice",
                {"salvo", "--file", "SALVO"},
                "line 3: output 1 is given twice (to input 3 and input 4)"},
        Refused{"SalvoNotAnItem", {"salvo", "3-1"}, "\"3-1\": not INPUT:OUTPUTS"},
        Refused{"SalvoNothing", {"salvo"}, "no routes given"},
        Refused{"SalvoNoFile",
                {"salvo", "--file", "/nonexistent/routes"},
                "--file: /nonexistent/routes cannot be read"},
        Refused{"NoSuchPreset",
                {"preset", "recall", "nothing-here"},
                "the panel has no switcher preset \"nothing-here\""},
        Refused{"PresetWithoutRecall", {"preset", "take", "x"}, "matrix preset takes recall"}),
    [](const auto& info) { return std::string(info.param.name); });

// The witness for the table: the same search with sound arguments is seen by
// the switcher, and takes the search's window.
TEST(ChecksBeforeTrafficWitness, SoundArgumentsSearchFirst) {
    Simulator sim({"--matrix", "--name", "AB", "--udp", "127.0.0.1:0"});
    ASSERT_TRUE(sim.ready());
    const auto start = Clock::now();
    const CliRun run =
        run_cli(joined({"matrix", "route", "3", "1", "--name", "AB"}, search_at(sim)));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // The same 1500 ms limit as in the table, from the other side. If the search ever became
    // shorter than this, the table's time check would prove nothing, and this line would fail.
    EXPECT_GE(Clock::now() - start, 1500ms);
    const auto log = sim.log(2);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].description, "0xFF discovery");
    EXPECT_EQ(log[1].hex, "33 56 31 2E");  // "3V1."
}

// The link a SalvoOver test uses to reach the simulator.
enum class Over { Udp, Pty };

class SalvoOver : public testing::TestWithParam<Over> {
protected:
    // The tests start the simulator with both --udp and --pty, so one test body serves either link
    // and only the options returned here differ.
    std::vector<std::string> at(const Simulator& sim) const {
        return GetParam() == Over::Udp ? sim.over_udp() : sim.over_pty();
    }
};

// --verify reads the routes back: a refused output is named (and only it) with
// exit status 7; a clean take is exit 0. The read-back is the fixed frame.
TEST_P(SalvoOver, VerifiedRouteNamesExactlyTheRefusedOutput) {
    // Each output starts on the input of its own number, so a refused output is easy to tell:
    // output 4 goes on reporting input 4.
    TempFile state("verify.state", "route = 1 2 3 4 5 6 7 8\n");
    Simulator sim({"--matrix", "--state", state.path, "--refuse-outputs", "4", "--udp",
                   "127.0.0.1:0", "--pty"});
    ASSERT_TRUE(sim.ready());
    const CliRun refused = run_cli(joined({"matrix", "route", "3", "1,4,8", "--verify"}, at(sim)));
    EXPECT_EQ(refused.exit_code, 7) << refused.err;
    EXPECT_EQ(refused.out,
              "sent: input 3 to outputs 1, 4, 8\nrefused: output 4 carries input 4, not input 3\n");
    // The details go to standard output, the reason for the exit status to standard error.
    EXPECT_NE(refused.err.find("the switcher did not take output 4"), std::string::npos)
        << refused.err;

    const CliRun json =
        run_cli(joined({"matrix", "route", "6", "4,5", "--verify", "--json"}, at(sim)));
    EXPECT_EQ(json.exit_code, 7) << json.err;
    const Json j = json.json();
    EXPECT_EQ(j["exit"], "mismatch");
    EXPECT_EQ(j["result"]["verified"], false);
    // Output 5 was asked for in the same take and accepted, so the list must hold output 4 alone.
    EXPECT_EQ(j["result"]["refused"], (Json{{{"output", 4}, {"wanted", 6}, {"reported", 4}}}));

    const CliRun clean = run_cli(joined({"matrix", "route", "2", "5,6", "--verify"}, at(sim)));
    EXPECT_EQ(clean.exit_code, 0) << clean.err;
    EXPECT_EQ(clean.out,
              "sent: input 2 to outputs 5, 6\nread back: the switcher took every route\n");

    // Three verified runs leave two entries each, the take and its read-back: the plain run is 0
    // and 1, the JSON run 2 and 3, the clean run 4 and 5.
    const auto log = sim.log(6);
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[0].hex, "33 56 31 2C 34 2C 38 2E");  // "3V1,4,8."
    EXPECT_EQ(log[1].description, "0x52 route read-back");
    EXPECT_EQ(log[4].hex, "32 56 35 2C 36 2E");  // "2V5,6."
    EXPECT_EQ(log[5].description, "0x52 route read-back");
    const CliRun routes = run_cli(joined({"matrix", "routes", "--json"}, at(sim)));
    // From 1 2 3 4 5 6 7 8, the first take gives 3 2 3 4 5 6 7 3, the second 3 2 3 4 6 6 7 3 and
    // the third 3 2 3 4 2 2 7 3. Output 4 keeps its 4 throughout.
    EXPECT_EQ(routes_of(routes), (std::vector<int>{3, 2, 3, 4, 2, 2, 7, 3}));
}

// A salvo goes out as one APPLY text per input, inputs ascending, whatever the
// order the items came in; --verify names the one refused output.
TEST_P(SalvoOver, OneTextPerInputAndVerified) {
    TempFile state("salvo.state", "route = 1 2 3 4 5 6 7 8\n");
    Simulator sim({"--matrix", "--state", state.path, "--refuse-outputs", "7", "--udp",
                   "127.0.0.1:0", "--pty"});
    ASSERT_TRUE(sim.ready());
    // "3:1,4" and "3:8" are merged into one text for input 3, which goes out before input 5
    // although 5:2 was given first.
    const CliRun run = run_cli(joined({"matrix", "salvo", "5:2", "3:1,4", "3:8"}, at(sim)));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "sent: input 3 to outputs 1, 4, 8\nsent: input 5 to output 2\n");

    const CliRun verified =
        run_cli(joined({"matrix", "salvo", "1:7", "6:3", "--verify", "--json"}, at(sim)));
    EXPECT_EQ(verified.exit_code, 7) << verified.err;
    const Json j = verified.json();
    EXPECT_EQ(j["result"]["sent"], (Json{"input 1 to output 7", "input 6 to output 3"}));
    EXPECT_EQ(j["result"]["refused"], (Json{{{"output", 7}, {"wanted", 1}, {"reported", 7}}}));

    // Two texts from the first salvo, two from the second, then a single read-back that covers the
    // whole second salvo.
    const auto log = sim.log(5);
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0].hex, "33 56 31 2C 34 2C 38 2E");  // "3V1,4,8."
    EXPECT_EQ(log[1].hex, "35 56 32 2E");              // "5V2."
    EXPECT_EQ(log[2].hex, "31 56 37 2E");              // "1V7."
    EXPECT_EQ(log[3].hex, "36 56 33 2E");              // "6V3."
    EXPECT_EQ(log[4].description, "0x52 route read-back");
}

INSTANTIATE_TEST_SUITE_P(Links, SalvoOver, testing::Values(Over::Udp, Over::Pty),
                         [](const auto& info) {
                             return std::string(info.param == Over::Udp ? "Udp" : "Pty");
                         });

// The tool with its standard input read from `input`.
CliRun run_cli_fed(const std::string& input, const std::vector<std::string>& args) {
    // exec replaces the shell with the tool, so the exit status waited for below is the tool's
    // own.
    std::string line = "exec '" + std::string(KV_CLI_PROGRAM) + "'";
    for (const std::string& a : args) {
        line += " '" + a + "'";
    }
    line += " < '" + input + "'";
    Child child("/bin/sh", {"-c", line});
    CliRun run;
    // Waits first and copies the texts afterwards, so that they are taken from a tool that has
    // finished.
    run.exit_code = child.wait_exit();
    run.out = child.out_text;
    run.err = child.err_text;
    return run;
}

// The same items from a file and from standard input, with comments, blank
// lines and inputs by name.
TEST(Salvo, FromAFileAndStandardInput) {
    Simulator sim({"--matrix", "--udp", "127.0.0.1:0"});
    ASSERT_TRUE(sim.ready());
    // The items write "cam nord" for the name "Cam Nord": names match whatever their case, and the
    // spaces around the colon do not count.
    TempFile names("salvo.names", "# studio\n2 Cam Nord\n7 Studio Gäst\n");
    TempFile items("salvo.routes",
                   "# morning\n\n  cam nord : 1, 3  # the wide shot\nStudio Gäst:5\n8:6\n");
    const CliRun file = run_cli(
        joined({"matrix", "salvo", "--file", items.path, "--names", names.path}, sim.over_udp()));
    EXPECT_EQ(file.exit_code, 0) << file.err;
    EXPECT_EQ(file.out,
              "sent: input 2 to outputs 1, 3\nsent: input 7 to output 5\nsent: input 8 to "
              "output 6\n");
    // "-" stands for standard input. The extra item 4:2 from the command line joins those of the
    // file and is sorted in by input, between 2 and 7.
    const CliRun fed = run_cli_fed(
        items.path,
        joined({"matrix", "salvo", "--file", "-", "--names", names.path, "4:2"}, sim.over_udp()));
    EXPECT_EQ(fed.exit_code, 0) << fed.err;
    EXPECT_EQ(fed.out,
              "sent: input 2 to outputs 1, 3\nsent: input 4 to output 2\nsent: input 7 to "
              "output 5\nsent: input 8 to output 6\n");
    // Three texts from the first run and four from the second; the list below holds them in that
    // order.
    const auto log = sim.log(7);
    ASSERT_EQ(log.size(), 7u);
    const std::vector<std::string> hex{"32 56 31 2C 33 2E", "37 56 35 2E", "38 56 36 2E",
                                       "32 56 31 2C 33 2E", "34 56 32 2E", "37 56 35 2E",
                                       "38 56 36 2E"};
    for (std::size_t i = 0; i < hex.size(); ++i) {
        EXPECT_EQ(log[i].hex, hex[i]) << i;
    }
}

// Inputs by the names the panel keeps for the switcher the options address, or
// by a names file; a names file the panel would refuse is refused.
TEST(InputNames, ThePanelsOwnOrAFile) {
    PanelConfig config;
    config.write("input-names.json", kPanelNames);
    Simulator sim({"--matrix", "--udp", "127.0.0.1:0"});
    ASSERT_TRUE(sim.ready());
    const CliRun by_address =
        run_cli(joined({"matrix", "route", "studio gäst", "2", "4"}, sim.over_udp()));
    EXPECT_EQ(by_address.exit_code, 0) << by_address.err;
    EXPECT_EQ(by_address.out, "sent: input 7 to outputs 2, 4\n");
    const CliRun one_to_all = run_cli(joined({"matrix", "one-to-all", "Desk"}, sim.over_udp()));
    EXPECT_EQ(one_to_all.exit_code, 0) << one_to_all.err;

    // The panel has Desk on input 1, this file on input 5. The expected "5V1." shows that --names
    // takes the place of the panel's names.
    TempFile names("file.names", "5 Desk\n");
    const CliRun by_file =
        run_cli(joined({"matrix", "salvo", "Desk:1", "--names", names.path}, sim.over_udp()));
    EXPECT_EQ(by_file.exit_code, 0) << by_file.err;
    const auto log = sim.log(3);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].hex, "37 56 32 2C 34 2E");  // "7V2,4."
    EXPECT_EQ(log[1].hex, "31 41 6C 6C 2E");     // "1All."
    EXPECT_EQ(log[2].hex, "35 56 31 2E");        // "5V1."

    // Each file breaks one rule: a name of digits only, the same name twice apart from its case,
    // an input outside 1..8, and one input with two names. In the second file Desk could still be
    // found as input 1, so it is the file that is refused, not the lookup.
    const std::vector<std::pair<std::string, std::string>> bad_files{
        {"1 12\n", "A name needs more than digits"},
        {"1 Desk\n2 desk\n", "Input 1 already has this name."},
        {"9 Desk\n", "line 1: not \"INPUT NAME\" with an input 1..8"},
        {"3 A\n3 B\n", "line 2: input 3 is named twice"},
    };
    for (const auto& [text, message] : bad_files) {
        TempFile bad("bad.names", text);
        const CliRun run =
            run_cli(joined({"matrix", "route", "Desk", "1", "--names", bad.path}, sim.over_udp()));
        EXPECT_EQ(run.exit_code, 2) << text;
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    }
    // Asks for a fourth entry and expects still the three from above, so a frame sent by any of
    // the refused runs would show.
    EXPECT_EQ(sim.log(4, 300ms).size(), 3u) << "a refused names file sends nothing";
}

// With --name, the names that count once the search has answered are the ones
// the panel keeps for the number the switcher answered with: a name only
// another number has is refused before any route goes out.
TEST(InputNames, ByNameAreTheFoundSwitchersOwn) {
    PanelConfig config;
    config.write("input-names.json", kPanelNames);
    Simulator one({"--matrix", "--name", "AB", "--number", "1", "--udp", "127.0.0.1:0"});
    ASSERT_TRUE(one.ready());
    const CliRun taken =
        run_cli(joined({"matrix", "route", "Studio Gäst", "2", "--name", "AB"}, search_at(one)));
    EXPECT_EQ(taken.exit_code, 0) << taken.err;
    const auto log = one.log(2);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].hex, "38 56 32 2E");  // "8V2."

    Simulator two({"--matrix", "--name", "AB", "--number", "2", "--udp", "127.0.0.1:0"});
    ASSERT_TRUE(two.ready());
    // The name exists under number 1, so the check before the search lets it pass. Only the answer
    // with number 2, whose entry lacks it, leads to the refusal; hence one search in the log and
    // no route.
    const CliRun refused =
        run_cli(joined({"matrix", "salvo", "Studio Gäst:2", "--name", "AB"}, search_at(two)));
    EXPECT_EQ(refused.exit_code, 2);
    EXPECT_NE(refused.err.find("no input is named \"Studio Gäst\" in the panel's names for "
                               "name:AB number:2"),
              std::string::npos)
        << refused.err;
    const auto seen = two.log(2, 300ms);
    ASSERT_EQ(seen.size(), 1u) << "only the search";
    EXPECT_EQ(seen[0].description, "0xFF discovery");
}

// A verified take whose read-back has no reply: the take went out, nothing is
// confirmed, exit status 3.
TEST(VerifiedTake, NoReplyToTheReadBackIsExit3) {
    Simulator sim({"--matrix", "--no-reply", "--udp", "127.0.0.1:0"});
    ASSERT_TRUE(sim.ready());
    const CliRun run =
        run_cli(joined({"matrix", "salvo", "2:3", "--verify", "--json"}, sim.over_udp()));
    EXPECT_EQ(run.exit_code, 3) << run.err;
    const Json j = run.json();
    EXPECT_EQ(j["exit"], "no-reply");
    // What was sent is still reported, since the frame has left; `verified` is false because
    // nothing confirmed it, not because an output was refused.
    EXPECT_EQ(j["result"]["sent"], (Json{"input 2 to output 3"}));
    EXPECT_EQ(j["result"]["verified"], false);
    const auto log = sim.log(2);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].hex, "32 56 33 2E");  // "2V3."
    EXPECT_EQ(log[1].description, "0x52 route read-back");
}

// Output 7 has input 0, which leaves that output alone: the recall below finds input 2 there and
// lists no change for it.
const char kPreset[] = R"({"kind": "korvelin-matrix-routes", "version": 1, "routes": [
    {"output": 1, "input": 4}, {"output": 2, "input": 4}, {"output": 3, "input": 4},
    {"output": 4, "input": 1}, {"output": 5, "input": 5}, {"output": 6, "input": 6},
    {"output": 7, "input": 0}, {"output": 8, "input": 8}],
    "input_names": ["", "", "", "Desk", "", "", "", ""]})";

// A recall of one of the panel's presets by its name: the dry run reads and
// lists; the recall sends only what differs, one text per input, and --verify
// reads it back.
TEST(PresetRecall, ByTheirNameDryRunThenTake) {
    PanelConfig config;
    config.write("presets/switcher/Morning show.json", kPreset);
    // Outputs 1 to 4 differ from the preset, and 5, 6 and 8 already match. Output 7 is set to 2 so
    // that leaving it alone can be told from a match.
    TempFile state("recall.state", "route = 1 2 3 4 5 6 2 8\n");
    Simulator sim({"--matrix", "--state", state.path, "--udp", "127.0.0.1:0"});
    ASSERT_TRUE(sim.ready());
    const CliRun dry = run_cli(
        joined({"matrix", "preset", "recall", "Morning show", "--dry-run"}, sim.over_udp()));
    EXPECT_EQ(dry.exit_code, 0) << dry.err;
    EXPECT_EQ(dry.out,
              "changes:\n  output 1: 1 -> 4\n  output 2: 2 -> 4\n  output 3: 3 -> 4\n  output 4: "
              "4 -> 1\nwould send: input 1 to output 4\nwould send: input 4 to outputs 1, 2, "
              "3\n");
    // Asks for two entries to catch a route sent by mistake; the one expected is the read the
    // changes are worked out from.
    ASSERT_EQ(sim.log(2, 300ms).size(), 1u) << "the dry run sends only the read";

    const CliRun take = run_cli(joined(
        {"matrix", "preset", "recall", "Morning show", "--verify", "--json"}, sim.over_udp()));
    EXPECT_EQ(take.exit_code, 0) << take.err;
    const Json j = take.json();
    EXPECT_EQ(j["result"]["dry_run"], false);
    EXPECT_EQ(j["result"]["sent"], (Json{"input 1 to output 4", "input 4 to outputs 1, 2, 3"}));
    EXPECT_EQ(j["result"]["verified"], true);
    // Entry 0 is the dry run's read. The recall adds its own read, the two texts with inputs
    // ascending, and the read-back for --verify.
    const auto log = sim.log(5);
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0].description, "0x52 route read-back");
    EXPECT_EQ(log[1].description, "0x52 route read-back");
    EXPECT_EQ(log[2].hex, "31 56 34 2E");              // "1V4."
    EXPECT_EQ(log[3].hex, "34 56 31 2C 32 2C 33 2E");  // "4V1,2,3."
    EXPECT_EQ(log[4].description, "0x52 route read-back");

    // Recalled again from the file itself: nothing differs, nothing is sent.
    TempFile file("recall.json", kPreset);
    const CliRun again = run_cli(joined({"matrix", "preset", "recall", file.path}, sim.over_udp()));
    EXPECT_EQ(again.exit_code, 0) << again.err;
    EXPECT_EQ(again.out, "no changes: the switcher already carries the preset\n");
    // The five entries from before and one read. It is also a check that output 7, still on input
    // 2, does not count as a difference.
    EXPECT_EQ(sim.log(7, 300ms).size(), 6u);
}

}  // namespace
}  // namespace kv::cli_test

namespace kv::cli_test {
namespace {

// A preset over 1 MiB is not one: refused before any traffic, read no further.
TEST(PresetRecall, AFileOverOneMebibyteIsRefusedUnread) {
    // 2 MiB of spaces in front of a valid preset. JSON allows leading white space, so the size is
    // the only ground for refusing this file.
    TempFile big("big-preset.json", std::string(std::size_t{2} << 20, ' ') + kPreset);
    Simulator sim({"--matrix", "--udp", "127.0.0.1:0"});
    ASSERT_TRUE(sim.ready());
    const CliRun run =
        run_cli(joined({"matrix", "preset", "recall", big.path, "--dry-run"}, sim.over_udp()));
    EXPECT_EQ(run.exit_code, 2) << run.err;
    EXPECT_NE(run.err.find("file too large (over 1 MiB)"), std::string::npos) << run.err;
    // Even a dry run reads the routes from the switcher, so an empty log shows that the file was
    // refused before that read.
    EXPECT_TRUE(sim.log(1, 300ms).empty()) << "nothing reached the switcher";
}

}  // namespace
}  // namespace kv::cli_test
