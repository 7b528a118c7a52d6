#include <gtest/gtest.h>

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <functional>

#include "cli_support.h"
#include "protocol/frame.h"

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

// A discovery reply naming `name`, as a switcher sends it, before any damage.
Bytes discovery_reply(const std::string& name, std::uint8_t number) {
    Bytes data{0x00};
    data.insert(data.end(), name.begin(), name.end());
    data.insert(data.end(), {0x2D, 0x00, 0x2D});
    return build_frame(0x82, number, 1, 0xFF, data.data(), data.size());
}

void sum_again(Bytes& frame) {
    const std::uint16_t sum = frame_sum(frame.data(), frame.size() - 3);
    frame[frame.size() - 3] = static_cast<std::uint8_t>(sum & 0xFF);
    frame[frame.size() - 2] = static_cast<std::uint8_t>(sum >> 8);
}

// Four "switchers" on one socket: one whose reply holds up and three whose
// frames are damaged in a way the frame test a plain search uses lets through
// (they start A5 6C and end AE).
std::vector<Bytes> good_and_damaged_replies() {
    Bytes good = discovery_reply("GOOD", 1);
    Bytes bad_sum = discovery_reply("BADSUM", 2);
    bad_sum[bad_sum.size() - 3] ^= 0xFF;
    Bytes long_claim = discovery_reply("LONG", 3);
    long_claim[frame::kLengthAt] = static_cast<std::uint8_t>(long_claim.size() + 4);
    sum_again(long_claim);
    Bytes reserved = discovery_reply("RSVD", 4);
    reserved[9] = 0x01;
    sum_again(reserved);
    return {good, bad_sum, long_claim, reserved};
}

// Runs korvelin-cli against a fake device on loopback that answers the one
// discovery request it gets with `replies`.
CliRun against_fake(const std::vector<Bytes>& replies, const std::vector<std::string>& args) {
    QUdpSocket fake;
    EXPECT_TRUE(fake.bind(QHostAddress::LocalHost, 0));
    Child child(KV_CLI_PROGRAM,
                joined(args, {"--broadcast", "127.0.0.1", "--device-port",
                              std::to_string(fake.localPort()), "--local-port", "0"}));
    CliRun run;
    if (!fake.waitForReadyRead(5000)) {
        ADD_FAILURE() << "no discovery request came";
    }
    while (fake.hasPendingDatagrams()) {
        const QNetworkDatagram request = fake.receiveDatagram();
        EXPECT_EQ(static_cast<std::uint8_t>(request.data().at(frame::kCommandAt)), 0xFF);
        for (const Bytes& reply : replies) {
            fake.writeDatagram(reinterpret_cast<const char*>(reply.data()),
                               static_cast<qint64>(reply.size()), request.senderAddress(),
                               static_cast<quint16>(request.senderPort()));
        }
    }
    run.exit_code = child.wait_exit();
    run.out = child.out_text;
    run.err = child.err_text;
    return run;
}

// A plain search lists every reply the panel's search lists, damaged or not;
// --strict only those whose length, checksum and reserved bytes hold, and
// --name then cannot address a damaged one.
TEST(Discover, StrictListsOnlyRepliesThatHoldUp) {
    const std::vector<Bytes> replies = good_and_damaged_replies();
    const CliRun plain = against_fake(replies, {"scan", "--timeout", "500"});
    EXPECT_EQ(plain.exit_code, 0) << plain.err;
    EXPECT_EQ(plain.out,
              "GOOD_127.0.0.1\nBADSUM_127.0.0.1\nLONG_127.0.0.1\nRSVD_127.0.0.1\n"
              "Connected - 4 \n");

    const CliRun strict = against_fake(replies, {"scan", "--strict", "--timeout", "500"});
    EXPECT_EQ(strict.exit_code, 0) << strict.err;
    EXPECT_EQ(strict.out, "GOOD_127.0.0.1\nConnected - 1 \n");

    for (const char* name : {"BADSUM", "LONG", "RSVD"}) {
        SCOPED_TRACE(name);
        const CliRun loose = against_fake(
            replies, {"matrix", "one-to-one", "--name", name, "--timeout", "500", "--json"});
        EXPECT_EQ(loose.exit_code, 0) << loose.err;
        const CliRun refused = against_fake(
            replies, {"matrix", "one-to-one", "--name", name, "--strict", "--timeout", "500"});
        EXPECT_EQ(refused.exit_code, 1);
        EXPECT_EQ(refused.err, "korvelin-cli: no device named \"" + std::string(name) +
                                   "\" answered (1 found)\n");
    }
    const CliRun good = against_fake(replies, {"matrix", "one-to-one", "--name", "GOOD", "--strict",
                                               "--timeout", "500", "--json"});
    EXPECT_EQ(good.exit_code, 0) << good.err;
    EXPECT_EQ(good.json()["device"]["number"], 1);
}

// The panel lists multiviewers in its network search only when asked to; so
// does the tool with --lan, and a multiviewer on the network can then be named.
TEST(Discover, LanListsMultiviewersToo) {
    Simulator sim({"--multiviewer", "--name", "MV1", "--udp", "127.0.0.1:0"});
    ASSERT_TRUE(sim.ready());
    const CliRun scan = run_cli(joined({"scan", "--lan"}, search_at(sim)));
    EXPECT_EQ(scan.exit_code, 0) << scan.err;
    EXPECT_EQ(scan.out, "MV1_127.0.0.1\nConnected - 1 \n");

    const CliRun unlisted = run_cli(joined({"mv", "state", "--name", "MV1"}, search_at(sim)));
    EXPECT_EQ(unlisted.exit_code, 1);
    EXPECT_EQ(unlisted.err,
              "korvelin-cli: no device named \"MV1\" answered (0 found; multiviewers are "
              "listed with --lan)\n");

    const CliRun state =
        run_cli(joined({"mv", "state", "--name", "MV1", "--lan", "--json"}, search_at(sim)));
    ASSERT_EQ(state.exit_code, 0) << state.err;
    const Json j = state.json();
    EXPECT_EQ(j["device"]["type"], 0xA1);
    EXPECT_EQ(j["result"]["state"]["layout_windows"], 16);
    const auto log = sim.log(4);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[2].description, "0xFF discovery");
    EXPECT_EQ(log[3].description.rfind("0x32", 0), 0u) << log[3].line;
}

double seconds_for(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// --timeout is how long a search listens, --retries how often it is sent again
// while nothing answered, and --first ends a search for a name once it
// answered.
TEST(Discover, TimeoutRetriesAndFirst) {
    Simulator mv({"--multiviewer", "--udp", "127.0.0.1:0"});  // not listed without --lan
    ASSERT_TRUE(mv.ready());
    CliRun run;
    const double short_search = seconds_for([&] {
        run = run_cli(joined({"scan", "--timeout", "300"}, search_at(mv)));
    });
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_GE(short_search, 0.3);
    EXPECT_LT(short_search, 1.5) << "the default window is 2 s";
    EXPECT_EQ(mv.log(1).size(), 1u);

    const double three_searches = seconds_for([&] {
        run = run_cli(joined({"scan", "--timeout", "200", "--retries", "2"}, search_at(mv)));
    });
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_GE(three_searches, 0.6);
    const auto log = mv.log(4);
    ASSERT_EQ(log.size(), 4u) << "one search, then three";
    for (const Logged& l : log) {
        EXPECT_EQ(l.description, "0xFF discovery");
    }

    // A name that does not answer is searched for again too.
    run = run_cli(joined({"matrix", "routes", "--name", "ZZ", "--timeout", "100", "--retries", "1"},
                         search_at(mv)));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(mv.log(6).size(), 6u);

    // On a serial line --timeout is how long the device's answer is waited for.
    Simulator quiet({"--multiviewer", "--pty", "--no-reply"});
    ASSERT_TRUE(quiet.ready());
    const double serial_search = seconds_for([&] {
        run = run_cli(joined({"scan", "--timeout", "300"}, quiet.over_pty()));
    });
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_GE(serial_search, 0.3);
    EXPECT_LT(serial_search, 1.5) << "the default is 2 s";

    Simulator sw({"--matrix", "--name", "AB", "--udp", "127.0.0.1:0"});
    ASSERT_TRUE(sw.ready());
    const double first = seconds_for([&] {
        run = run_cli(
            joined({"matrix", "one-to-all", "2", "--name", "AB", "--first", "--retries", "3"},
                   search_at(sw)));
    });
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_LT(first, 1.0) << "the search ends when AB answered";
    const auto sw_log = sw.log(2);
    ASSERT_EQ(sw_log.size(), 2u) << "found at once: no retry";
    EXPECT_EQ(sw_log[1].hex, "32 41 6C 6C 2E");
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
