/*
 * Checks how the command line finds devices, by network search, over a serial port or by list
 * name, and what --verbose adds. Each test starts a simulator on a free port or a pseudo-terminal,
 * points the search at it, and compares the printed list or JSON. The simulator's log then shows
 * which requests were sent, counted over all the runs of that test.
 */
#include <gtest/gtest.h>

#include "cli_support.h"

namespace kv::cli_test {
namespace {

// Aims the broadcast search at the loopback address and the port the simulator was given. Local
// port 0 lets the system choose, so a port in use elsewhere on the machine does not fail the test.
std::vector<std::string> search_at(const Simulator& sim) {
    return {"--broadcast", "127.0.0.1", "--device-port", sim.udp_port, "--local-port", "0"};
}

// The search lists what answered, as the panel's list does, and says it in JSON
// with the fields of each record.
TEST(Discover, OnTheNetwork) {
    Simulator sim({"--matrix", "--name", "AB", "--number", "3", "--udp", "127.0.0.1:0"});
    ASSERT_TRUE(sim.ready());
    const CliRun text = run_cli(joined({"scan"}, search_at(sim)));
    EXPECT_EQ(text.exit_code, 0) << text.err;
    // A network entry is the name, an underscore and the address. The blank before the last line
    // break belongs to the status text and appears in the JSON too.
    EXPECT_EQ(text.out, "AB_127.0.0.1\nConnected - 1 \n");
    EXPECT_EQ(text.err, "") << "no trace lines without --verbose";

    const CliRun run = run_cli(joined({"discover", "--json"}, search_at(sim)));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const Json j = run.json();
    EXPECT_EQ(j["command"], "discover");
    EXPECT_EQ(j["result"]["status"], "Connected - 1 ");
    EXPECT_EQ(j["result"]["devices"], (Json{{{"entry", "AB_127.0.0.1"},
                                             {"link", "network"},
                                             {"name", "AB"},
                                             {"address", "127.0.0.1"},
                                             {"type", 0x82},
                                             {"number", 3}}}));
    // Two searches were run, one for text and one for JSON, and each sends a single request.
    const auto log = sim.log(2);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].hex, "A5 6C 14 00 81 FF 01 00 00 00 00 00 00 00 00 00 FF A5 03 AE");
}

TEST(Discover, OnASerialPort) {
    Simulator sim({"--multiviewer", "--pty"});
    ASSERT_TRUE(sim.ready());
    const CliRun run = run_cli({"scan", "--serial", sim.pty, "--baud", "115200"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // A device on a serial line has no address, so its entry is the bare name. A multiviewer is
    // listed here, though the network search leaves it out.
    EXPECT_EQ(run.out, "MULTIVIEW\nConnected - 1 \n");
    const auto log = sim.log(1);
    ASSERT_EQ(log.size(), 1u);
    // Differs from the network request in two bytes: the seventh is 00 instead of 01, and the A5
    // before 03 AE becomes A4.
    EXPECT_EQ(log[0].hex, "A5 6C 14 00 81 FF 00 00 00 00 00 00 00 00 00 00 FF A4 03 AE");
}

TEST(Discover, NothingAnsweredIsExitStatus1) {
    Simulator sim({"--multiviewer", "--udp", "127.0.0.1:0"});  // lists only switchers
    ASSERT_TRUE(sim.ready());
    const CliRun run = run_cli(joined({"scan"}, search_at(sim)));
    EXPECT_EQ(run.exit_code, 1);
    // The empty result is still printed to standard output; only the exit status marks it as a
    // failure.
    EXPECT_EQ(run.out, "No Device Found\nNo Device Connected \n");
}

// A device named as the list shows it: the search finds it, the command goes
// to its address with its type and number.
TEST(Discover, ADeviceByItsListName) {
    Simulator sim({"--matrix", "--name", "AB", "--number", "3", "--udp", "127.0.0.1:0"});
    ASSERT_TRUE(sim.ready());
    const CliRun run =
        run_cli(joined({"matrix", "one-to-all", "2", "--name", "AB", "--json"}, search_at(sim)));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // The address and port come from the search, as the command line named only the device.
    EXPECT_EQ(run.json()["device"], (Json{{"link", "network"},
                                          {"address", "127.0.0.1"},
                                          {"port", std::stoi(sim.udp_port)},
                                          {"type", 0x82},
                                          {"number", 3}}));
    const auto log = sim.log(2);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].description, "0xFF discovery");
    EXPECT_EQ(log[1].hex, "32 41 6C 6C 2E");  // "2All."

    Simulator mv({"--multiviewer", "--pty"});
    ASSERT_TRUE(mv.ready());
    // On a serial line the name does not choose the device but confirms it: the unit on the port
    // is asked who it is before the command goes out.
    const CliRun named =
        run_cli({"mv", "border", "off", "--serial", mv.pty, "--name", "MULTIVIEW"});
    EXPECT_EQ(named.exit_code, 0) << named.err;
    const CliRun wrong = run_cli({"mv", "border", "off", "--serial", mv.pty, "--name", "OTHER"});
    EXPECT_EQ(wrong.exit_code, 1);
    EXPECT_NE(wrong.err.find("is \"MULTIVIEW\", not \"OTHER\""), std::string::npos) << wrong.err;
    // The name fits this time, but the device type does not suit the command group, which ends
    // with the same exit status as a wrong name.
    const CliRun kind = run_cli({"matrix", "routes", "--serial", mv.pty, "--name", "MULTIVIEW"});
    EXPECT_EQ(kind.exit_code, 1);
    EXPECT_NE(kind.err.find("\"MULTIVIEW\" is no matrix switcher (device type 0xA1)"),
              std::string::npos)
        << kind.err;
    // The first run sends a discovery and the border command, the two refused ones a discovery
    // each: 2 + 1 + 1 = 4. The border command is therefore entry 1.
    const auto mv_log = mv.log(4);
    ASSERT_EQ(mv_log.size(), 4u);
    EXPECT_EQ(mv_log[1].description, "0x3F window border: off");
}

// --verbose shows the core's trace lines and the traffic on standard error;
// standard output keeps the results alone.
TEST(Verbose, PrintsTheTraceOnStandardError) {
    Simulator sim({"--matrix", "--udp", "127.0.0.1:0"});
    ASSERT_TRUE(sim.ready());
    const CliRun run = run_cli(joined({"matrix", "one-to-one", "--verbose"}, sim.over_udp()));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, "sent: every input to its own output\n");
    EXPECT_NE(run.err.find("m_eState = 1 \n"), std::string::npos) << run.err;
    // The fields are separated by tabs: link, device address with port, and direction.
    EXPECT_NE(run.err.find("\tUDP\t127.0.0.1:" + sim.udp_port + "\tTX\t"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("One to one text"), std::string::npos) << run.err;
}

// Over a serial line the same lines name the port, both ways.
TEST(Verbose, PrintsTheSerialTrafficBothWays) {
    Simulator sim({"--matrix", "--pty"});
    ASSERT_TRUE(sim.ready());
    // Reading the routes makes the unit answer, which is what puts an RX line beside the TX line.
    const CliRun run = run_cli(joined({"matrix", "routes", "--verbose"}, sim.over_pty()));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.err.find("\tSERIAL\t" + sim.pty + "\tTX\t"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\tSERIAL\t" + sim.pty + "\tRX\t"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace kv::cli_test
