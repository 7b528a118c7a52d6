#include <gtest/gtest.h>

#include <algorithm>

#include <QHostAddress>
#include <QSerialPort>
#include <QUdpSocket>
#include <regex>

#include "cli_support.h"

namespace kv::cli_test {
namespace {

// One wrong command line: `args` is everything after the program name, and `name` becomes the
// suffix of the test's name, so it must be unique and made of letters, digits or underscores.
struct BadArguments {
    const char* name;
    std::vector<std::string> args;
    const char* message;  // a part of what standard error says
};

class BadArgument : public testing::TestWithParam<BadArguments> {};

// Wrong command lines end with exit status 2 and say why; nothing is sent (the
// address given is one no device has).
TEST_P(BadArgument, EndsWithStatus2AndSaysWhy) {
    const CliRun run = run_cli(GetParam().args);
    EXPECT_EQ(run.exit_code, 2) << run.out << run.err;
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    // Even the usage text goes to standard error, so a script reading standard output gets nothing
    // it could take for a result.
    EXPECT_EQ(run.out, "");
}

// A well-formed address, so a row that uses it gets past the check for a device and fails on the
// mistake it is meant to show.
const std::string kNobody = "127.0.0.1";

INSTANTIATE_TEST_SUITE_P(
    Table, BadArgument,
    testing::Values(
        BadArguments{"NoCommand", {}, "Usage: korvelin-cli COMMAND"},
        BadArguments{"UnknownCommand", {"frobnicate"}, "unknown command \"frobnicate\""},
        BadArguments{"GroupAlone", {"matrix"}, "Commands of matrix:"},
        BadArguments{"UnknownSubcommand", {"mv", "zoom"}, "unknown command \"zoom\""},
        BadArguments{"UnknownOption", {"scan", "--bogus"}, "Unknown option 'bogus'"},
        BadArguments{"ExtraArgument",
                     {"matrix", "one-to-one", "3", "--ip", kNobody},
                     "matrix one-to-one takes no arguments"},
        BadArguments{"MissingArgument",
                     {"matrix", "route", "3", "--ip", kNobody},
                     "matrix route takes INPUT OUTPUT..."},
        BadArguments{"NoDevice", {"mv", "state"}, "which device?"},
        BadArguments{"BadAddress",
                     {"mv", "state", "--ip", "300.1.1.1"},
                     "--ip 300.1.1.1: wants an IPv4 address"},
        BadArguments{
            "TwoDevices", {"mv", "state", "--ip", kNobody, "--serial", "/dev/null"}, "give one"},
        BadArguments{"OddBaud",
                     {"scan", "--serial", "/dev/null", "--baud", "1234"},
                     "--baud 1234: wants 9600, 19200, 38400, 57600 or 115200"},
        BadArguments{"BigPort",
                     {"scan", "--local-port", "70000"},
                     "--local-port 70000: wants a port 0..65535"},
        BadArguments{"TypeNotAByte",
                     {"mv", "lock", "on", "--ip", kNobody, "--type", "0x1A1"},
                     "--type 0x1A1: wants a byte"},
        BadArguments{"Input9",
                     {"matrix", "route", "9", "1", "--ip", kNobody},
                     "INPUT \"9\" is not an input 1..8"},
        BadArguments{"OutputTwice",
                     {"matrix", "route", "2", "1,4", "1", "--ip", kNobody},
                     "OUTPUT: 1 is given twice"},
        BadArguments{"Layout5",
                     {"mv", "layout", "5", "--ip", kNobody},
                     "WINDOWS \"5\" is not a layout's window count (1, 4, 6, 8, 9, 10, 16)"},
        BadArguments{"Window17",
                     {"mv", "source", "17", "1", "--ip", kNobody},
                     "WINDOW and SOURCE are numbers 1..16"},
        BadArguments{"TextTooLong",
                     {"mv", "umd-text", "1", "12345678901234567", "--ip", kNobody},
                     "TEXT has 17 characters; a window shows at most 16"},
        BadArguments{"NoSuchList",
                     {"mv", "color", "border", "Red", "--ip", kNobody},
                     "WHICH \"border\" is none of"},
        BadArguments{"NoSuchColour",
                     {"mv", "color", "umd-text", "Pink", "--ip", kNobody},
                     "COLOUR \"Pink\" is none of Black, Blue"},
        BadArguments{"ColourWindow0",
                     {"mv", "color", "umd-text", "Red", "--window", "0", "--ip", kNobody},
                     "--window 0: wants 1..16 or all"},
        BadArguments{"NoSuchResolution",
                     {"mv", "resolution", "4k", "--ip", kNobody},
                     "\"4k\" is none of 1080p60"},
        BadArguments{"NotASwitch",
                     {"mv", "lock", "maybe", "--ip", kNobody},
                     "\"maybe\" is neither on nor off"},
        BadArguments{"Channel0",
                     {"mv", "audio-source", "0", "--ip", kNobody},
                     "CHANNEL \"0\" is not a channel 1..16"},
        // Values the link would refuse or a search could never use are refused
        // before anything goes out.
        BadArguments{"BroadcastAsDevice",
                     {"mv", "state", "--ip", "255.255.255.255"},
                     "--ip 255.255.255.255: is no device's address"},
        BadArguments{"NoAddressAsDevice",
                     {"matrix", "routes", "--ip", "0.0.0.0"},
                     "--ip 0.0.0.0: is no device's address"},
        BadArguments{"MulticastAsDevice",
                     {"mv", "lock", "on", "--ip", "224.0.0.1"},
                     "--ip 224.0.0.1: is no device's address"},
        BadArguments{"SearchToNoAddress",
                     {"scan", "--broadcast", "0.0.0.0"},
                     "--broadcast 0.0.0.0: wants a broadcast address or a device's own"},
        BadArguments{"SearchToMulticast",
                     {"matrix", "routes", "--name", "AB", "--broadcast", "239.1.2.3"},
                     "--broadcast 239.1.2.3: wants a broadcast address"},
        BadArguments{
            "TimeoutTooShort", {"scan", "--timeout", "50"}, "--timeout 50: wants 100..60000 ms"},
        BadArguments{"TimeoutNotANumber",
                     {"mv", "state", "--name", "X", "--timeout", "2s"},
                     "--timeout 2s: wants 100..60000 ms"},
        BadArguments{"TooManyRetries", {"scan", "--retries", "11"}, "--retries 11: wants 0..10"},
        BadArguments{"LanOnSerial",
                     {"scan", "--serial", "/dev/null", "--lan"},
                     "--lan is for the search on the network, not on --serial"},
        BadArguments{"StrictOnSerial",
                     {"mv", "state", "--serial", "/dev/null", "--name", "MV", "--strict"},
                     "--strict is for the search on the network, not on --serial"},
        BadArguments{"LanForASwitcher",
                     {"matrix", "routes", "--name", "AB", "--lan"},
                     "Unknown option 'lan'"},
        BadArguments{"WatchTooOften",
                     {"matrix", "watch", "--ip", kNobody, "--interval", "100"},
                     "--interval 100: wants 200..3600000 ms"},
        BadArguments{"WatchAnAddressOfNoKind",
                     {"watch", "--ip", kNobody},
                     "watch --ip wants --type 0x82 (a matrix switcher) or 0xA1"},
        BadArguments{"BatchWithoutFile",
                     {"batch", "/tmp/kv-no-such-batch"},
                     "FILE: there is no file /tmp/kv-no-such-batch"}),
    [](const auto& info) { return std::string(info.param.name); });

// Mistakes found once the command runs come back in the JSON object too.
TEST(BadArgumentJson, IsReportedInTheObject) {
    const CliRun run =
        run_cli({"mv", "layout", "5", "--ip", kNobody, "--local-port", "0", "--json"});
    EXPECT_EQ(run.exit_code, 2);
    const Json j = run.json();
    // Looking up a key needs an object, so this stops the test with the raw output if something
    // else was printed.
    ASSERT_TRUE(j.is_object()) << run.out;
    EXPECT_EQ(j["ok"], false);
    EXPECT_EQ(j["exit_code"], 2);
    EXPECT_EQ(j["exit"], "bad-arguments");
    // Only the part of the message without the rejected value and the list of counts is compared
    // here; the table above covers those.
    EXPECT_NE(j["error"].get<std::string>().find("is not a layout's window count"),
              std::string::npos);
}

// No reply within the protocol's bound: exit status 3, naming the device and
// the bound.
TEST(NoReply, IsExitStatus3) {
    // Both simulators run but keep silent, so the port opens and the request can be sent; what is
    // missing is the answer.
    Simulator silent({"--multiviewer", "--udp", "127.0.0.1:0", "--no-reply"});
    Simulator silent_matrix({"--matrix", "--pty", "--no-reply"});
    ASSERT_TRUE(silent.ready() && silent_matrix.ready());
    const CliRun mv = run_cli(joined({"mv", "state"}, silent.over_udp()));
    EXPECT_EQ(mv.exit_code, 3);
    // Compared as a whole, so the error has to be this one line. The bound depends on the request:
    // 200 ms for the multiviewer's state here, 620 ms for the matrix switcher's routes below.
    EXPECT_EQ(mv.err, "korvelin-cli: no reply from the multiviewer at 127.0.0.1:" +
                          silent.udp_port + " within 200 ms\n");
    const CliRun routes = run_cli(
        joined({"matrix", "backup", "/tmp/never-written", "--json"}, silent_matrix.over_pty()));
    EXPECT_EQ(routes.exit_code, 3);
    EXPECT_EQ(routes.json()["exit"], "no-reply");
    EXPECT_NE(routes.err.find("no reply from the matrix switcher on " + silent_matrix.pty +
                              " within 620 ms"),
              std::string::npos)
        << routes.err;
    // The file may be created only once a reply has come. The check also needs the path to be
    // absent beforehand, so no other test should write it.
    EXPECT_FALSE(std::ifstream("/tmp/never-written").good()) << "no reply, no file";
}

// A local UDP port or a serial port that another program holds: exit status 4.
TEST(PortBusy, IsExitStatus4) {
    QUdpSocket holder;
    // Port 0 makes the system pick a free port, and localPort() tells which. The socket stays open
    // until the test ends, so both runs below find the port taken.
    ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, 0));
    const std::string port = std::to_string(holder.localPort());
    const CliRun udp = run_cli({"mv", "state", "--ip", kNobody, "--local-port", port});
    EXPECT_EQ(udp.exit_code, 4);
    EXPECT_NE(udp.err.find("local UDP port " + port + " is not available"), std::string::npos)
        << udp.err;
    // A search needs the local port as well and fails in the same way, although no device was
    // named.
    const CliRun scan = run_cli({"scan", "--local-port", port, "--json"});
    EXPECT_EQ(scan.exit_code, 4);
    EXPECT_EQ(scan.json()["exit"], "port-busy");

    Simulator sim({"--multiviewer", "--pty"});
    ASSERT_TRUE(sim.ready());
    QSerialPort other(QString::fromStdString(sim.pty));
    // Qt opens serial ports for exclusive access, so the command line cannot open the same one
    // while `other` exists.
    ASSERT_TRUE(other.open(QIODevice::ReadWrite));
    const CliRun serial = run_cli(joined({"mv", "lock", "on"}, sim.over_pty()));
    EXPECT_EQ(serial.exit_code, 4);
    EXPECT_NE(serial.err.find("cannot open " + sim.pty), std::string::npos) << serial.err;
}

// Nothing there: exit status 1.
TEST(DeviceNotFound, IsExitStatus1) {
    // A serial port that does not exist counts as a device not found, status 1, while one that
    // exists but is held gives status 4.
    const CliRun missing = run_cli({"mv", "state", "--serial", "/dev/kv-no-such-port"});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.err, "korvelin-cli: no serial port /dev/kv-no-such-port\n");

    Simulator sim({"--matrix", "--name", "AB", "--udp", "127.0.0.1:0"});
    ASSERT_TRUE(sim.ready());
    const CliRun named = run_cli({"matrix", "routes", "--name", "CD", "--broadcast", "127.0.0.1",
                                  "--device-port", sim.udp_port, "--local-port", "0"});
    EXPECT_EQ(named.exit_code, 1);
    // The switcher named AB did answer, so it is counted as found although its name does not
    // match.
    EXPECT_EQ(named.err, "korvelin-cli: no device named \"CD\" answered (1 found)\n");
}

struct NotAPort {
    const char* name;
    std::string path;
    const char* why;  // a part of what standard error says
};

// A path that is there but is no serial port is a device not found (exit
// status 1) and says what it is, not "port busy": nothing else holds it, and
// trying again will not help.
TEST(DeviceNotFound, APathThatIsNoSerialPort) {
    const TempFile file("regular-file", "not a port\n");
    for (const NotAPort& c :
         {NotAPort{"device that is no terminal", "/dev/null", "a device that is no terminal"},
          NotAPort{"regular file", file.path, "a file"},
          NotAPort{"directory", testing::TempDir(), "a directory"}}) {
        SCOPED_TRACE(c.name);
        const CliRun run = run_cli({"mv", "state", "--serial", c.path});
        EXPECT_EQ(run.exit_code, 1) << run.err;
        EXPECT_EQ(run.err, "korvelin-cli: " + c.path + " is not a serial port (" + c.why + ")\n");
        const CliRun scan = run_cli({"scan", "--serial", c.path, "--json"});
        EXPECT_EQ(scan.exit_code, 1);
        EXPECT_EQ(scan.json()["exit"], "not-found");
    }
}

// Every command has its own --help.
TEST(Help, EveryCommandHasItsOwn) {
    const CliRun all = run_cli({"--help"});
    ASSERT_EQ(all.exit_code, 0);
    const std::regex line(R"(^  ((?:matrix |multiviewer )?[a-z-]+)(?: |$))");
    std::vector<std::string> commands;
    std::istringstream lines(all.out);
    for (std::string l; std::getline(lines, l);) {
        std::smatch m;
        if (std::regex_search(l, m, line)) {
            commands.push_back(m[1]);
        }
    }
    // The listing is read whole: every group's commands are among those found.
    for (const char* expected : {"scan", "batch", "watch", "matrix route", "matrix salvo",
                                 "matrix restore", "multiviewer state", "multiviewer umd-text",
                                 "multiviewer set-ip", "multiviewer restore"}) {
        EXPECT_NE(std::find(commands.begin(), commands.end(), expected), commands.end())
            << expected << " in\n"
            << all.out;
    }
    for (const std::string& command : commands) {
        std::vector<std::string> args;
        std::istringstream words(command);
        for (std::string w; words >> w;) {
            args.push_back(w);
        }
        args.push_back("--help");
        const CliRun help = run_cli(args);
        EXPECT_EQ(help.exit_code, 0) << command;
        EXPECT_EQ(help.out.rfind("Usage: korvelin-cli " + command + " [options]", 0), 0u)
            << help.out;
        EXPECT_NE(help.out.find("--json"), std::string::npos) << command;
    }
    const CliRun mv = run_cli({"mv", "--help"});
    EXPECT_EQ(mv.exit_code, 0);
    EXPECT_NE(mv.out.find("  multiviewer set-ip ADDRESS MASK GATEWAY"), std::string::npos);
    const CliRun restore = run_cli({"help", "matrix", "restore"});
    EXPECT_EQ(restore.exit_code, 0);
    EXPECT_NE(restore.out.find("--dry-run"), std::string::npos) << restore.out;
}

}  // namespace
}  // namespace kv::cli_test
