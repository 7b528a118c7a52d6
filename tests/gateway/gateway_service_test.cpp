// The program itself: its options, what stops it at start, who may connect,
// the labels it keeps across a restart, and how it ends.
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QUdpSocket>
#include <filesystem>

#include "gateway_rig.h"

namespace kv::gateway_test {
namespace {

// Runs the built gateway as a child process and judges it from outside, by exit code, output, log,
// state file and what its clients receive. Calls that end by themselves go through run_gateway,
// which collects the result in a ProgramRun; longer runs use a Gateway, directly or inside a
// RouterRig. The restart tests stop the first gateway before starting a second from the same
// configuration and state path, so the rig's clients then reach the new process. Waiting for a log
// line comes before connecting, because a started process is not yet a ready one.
struct ProgramRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

ProgramRun run_gateway(std::vector<std::string> args) {
    Child child(KV_GATEWAY_PROGRAM, std::move(args));
    ProgramRun run;
    run.exit_code = child.wait_exit();
    run.out = child.out_text;
    run.err = child.err_text;
    return run;
}

// For an error, `out` leaves out the file's name, because the temporary path exists only once the
// loop has made the file.
struct CheckCase {
    std::string text;
    int exit_code;
    std::string out;  // how standard output starts (after the file's name for an error)
};

// The cases pin down how strict the reader is: a comment after the JSON is accepted, while a
// misspelt key, an octet above 255 and a trailing comma are each refused. The first two refusals
// name the setting by its path, as in switchers[0].ip.
TEST(GatewayService, CheckConfigSaysOkOrWhatIsWrong) {
    const std::vector<CheckCase> cases = {
        {R"({"switchers": [{"name": "a", "ip": "192.168.1.50"}]} // a comment)", 0, "OK\n"},
        {R"({"switchers": [{"name": "a", "ip": "192.168.1.50", "router_prot": 1}]})", 1,
         ": switchers[0].router_prot: not a setting the gateway knows\n"},
        {R"({"switchers": [{"name": "a", "ip": "192.168.1.500"}]})", 1,
         ": switchers[0].ip: not an IPv4 address\n"},
        {R"({"switchers": [],})", 1, ": not JSON"},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.text);
        TempFile file("check.json", c.text);
        const ProgramRun run = run_gateway({"--check-config", file.path});
        EXPECT_EQ(run.exit_code, c.exit_code);
        const std::string expected = c.exit_code == 0 ? c.out : file.path + c.out;
        // rfind with position 0 matches only at the very start, so this is a prefix test; the
        // wording after ": not JSON" is left open.
        EXPECT_EQ(run.out.rfind(expected, 0), 0u) << run.out;
    }
    const ProgramRun missing = run_gateway({"--check-config", "/nonexistent/kv-gateway.json"});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.out, "cannot read /nonexistent/kv-gateway.json\n");
}

// Help that was asked for goes to standard output with status 0. Wrong usage goes to standard
// error with status 2, which keeps it apart from the 1 that a bad configuration gives.
TEST(GatewayService, HelpVersionAndUsage) {
    const ProgramRun help = run_gateway({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_EQ(help.out.rfind("Usage: korvelin-gateway --config FILE\n", 0), 0u) << help.out;
    const ProgramRun version = run_gateway({"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out.rfind("korvelin-gateway ", 0), 0u) << version.out;
    const ProgramRun wrong = run_gateway({"--listen", "x"});
    EXPECT_EQ(wrong.exit_code, 2);
    EXPECT_TRUE(wrong.out.empty());
    EXPECT_EQ(wrong.err.rfind("Usage: ", 0), 0u) << wrong.err;
}

TEST(GatewayService, PortItCannotHaveStopsItAtStart) {
    // Both held sockets live until the test ends, so their ports stay taken through every case of
    // the loop.
    QTcpServer held_tcp;
    ASSERT_TRUE(held_tcp.listen(QHostAddress(QHostAddress::LocalHost), 0));
    const std::string tcp = std::to_string(held_tcp.serverPort());
    QUdpSocket held_udp;
    ASSERT_TRUE(held_udp.bind(QHostAddress(QHostAddress::AnyIPv4), test::free_udp_port()));
    const std::string udp = std::to_string(held_udp.localPort());
    // Deliberately an unfinished object: each case that uses it appends a port and the closing
    // brace, so port 40001 gives "router_port": 40001}.
    const std::string switcher = R"({"name": "a", "ip": "127.0.0.1", "router_port": )";
    const std::string free_router = std::to_string(free_tcp_port());
    struct StartCase {
        std::string config;
        std::string logged;
    };
    // Each case spoils one thing and leaves the rest usable, for example a free router port where
    // the UDP port is the one taken. Otherwise a different failure could stop the program first.
    const std::vector<StartCase> cases = {
        {"{\"switchers\": [" + switcher + tcp + "}], \"local_port\": 0}",
         "router a: cannot listen on 127.0.0.1:" + tcp + " ("},
        {"{\"switchers\": [" + switcher + free_router + "}], \"local_port\": " + udp + "}",
         "the devices' UDP port " + udp + " is held by another program"},
        {R"({"switchers": [{"name": "a", "serial": "/dev/kv-no-such-port", "router_port": )" +
             free_router + "}]}",
         "serial port /dev/kv-no-such-port: no such port"},
        {"{\"switchers\": [" + switcher + free_router +
             "}], \"local_port\": 0, \"tsl\": {\"v5_udp_port\": " + udp + "}}",
         "tsl: cannot bind UDP 127.0.0.1:" + udp + " for v5.0"},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.config);
        Gateway gateway(c.config);
        // wait_exit returns after the log pipe has closed, so the log is complete here and the
        // missing "started" below is conclusive. A gateway that kept running would give -1, not 1.
        EXPECT_EQ(gateway.wait_exit(), 1);
        EXPECT_NE(gateway.log().find(c.logged), std::string::npos) << gateway.log();
        EXPECT_EQ(gateway.log().find("started"), std::string::npos) << gateway.log();
    }
}

TEST(GatewayService, OnlyConfiguredNetworksAndUpToMaxClientsConnect) {
    RouterRig rig("", R"("clients": ["127.0.0.2/32"], "max_clients": 2)");
    ASSERT_TRUE(rig.ready) << rig.gateway->log();
    auto outsider = rig.client("127.0.0.1");
    EXPECT_TRUE(outsider->closed());
    // No text at all means the refusal comes before any part of the prelude is sent.
    EXPECT_TRUE(outsider->text.empty()) << outsider->text;
    EXPECT_TRUE(rig.gateway->wait_log(": not on a clients network")) << rig.gateway->log();

    auto first = rig.ready_client("127.0.0.2");
    // Both clients stay connected to the end of the test, which keeps the two places taken when
    // the third arrives. That both get in also shows the refused outsider used up no place.
    auto second = rig.ready_client("127.0.0.2");
    EXPECT_NE(second->text.find("END PRELUDE:"), std::string::npos);
    auto third = rig.client("127.0.0.2");
    EXPECT_TRUE(third->closed());
    EXPECT_TRUE(third->text.empty()) << third->text;
    EXPECT_TRUE(rig.gateway->wait_log("already 2 clients (max_clients)")) << rig.gateway->log();
    // The ones let in are served as ever.
    ASSERT_TRUE(first->send("PING:\n\n"));
    EXPECT_EQ(first->next(), "ACK");
}

TEST(GatewayService, LabelsSurviveARestartAndSignalsEndItCleanly) {
    TempFile state("state.json");
    // Removed so that the first run starts without saved state, whatever TempFile left at that
    // path.
    std::remove(state.path.c_str());
    const std::string top = "\"state_file\": \"" + state.path + "\"";
    RouterRig rig("", top);
    ASSERT_TRUE(rig.ready) << rig.gateway->log();
    {
        auto a = rig.ready_client();
        auto b = rig.ready_client();
        // Indexes count from 0 and the empty line ends the block. Only 0 and 2 are named, so 1
        // must keep its default; the \xC3\xA4 bytes check that UTF-8 passes through unchanged.
        ASSERT_TRUE(a->send("INPUT LABELS:\n0 CAM ONE\n2 Kamera drei \xC3\xA4\n\n"));
        EXPECT_EQ(a->next(), "ACK");
        // Every client hears it, the sender too.
        EXPECT_EQ(a->next(), "INPUT LABELS:\n0 CAM ONE\n2 Kamera drei \xC3\xA4");
        EXPECT_EQ(b->next(), "INPUT LABELS:\n0 CAM ONE\n2 Kamera drei \xC3\xA4");
        ASSERT_TRUE(a->send("OUTPUT LABELS:\n7 PGM\n\n"));
        EXPECT_EQ(a->next(), "ACK");
        // The ACK goes to the sender alone, so the block itself is the next thing b reads.
        EXPECT_EQ(b->next(), "OUTPUT LABELS:\n7 PGM");
    }
    // A process killed by the signal would give -1, so 0 proves that it handled SIGTERM and exited
    // by itself.
    EXPECT_EQ(rig.gateway->stop(SIGTERM), 0);
    EXPECT_NE(rig.gateway->log().find("stopped"), std::string::npos);
    // With exceptions turned off, bad JSON yields a discarded value, which the is_object check
    // turns into a readable failure.
    const Json kept = Json::parse(state.read(), nullptr, false);
    ASSERT_TRUE(kept.is_object()) << state.read();
    EXPECT_EQ(kept["switchers"]["studio"]["input_labels"][0], "CAM ONE");
    EXPECT_EQ(kept["switchers"]["studio"]["input_labels"][2], "Kamera drei \xC3\xA4");
    EXPECT_EQ(kept["switchers"]["studio"]["output_labels"][7], "PGM");
    // Written whole and moved into place: nothing beside it.
    const std::filesystem::path kept_path(state.path);
    // Looks for names made of the state file's name plus a dot and more. The state file itself has
    // no such ending and does not match.
    for (const auto& entry : std::filesystem::directory_iterator(kept_path.parent_path())) {
        EXPECT_EQ(entry.path().filename().string().rfind(kept_path.filename().string() + ".", 0),
                  std::string::npos)
            << entry.path();
    }

    // Takes the same configuration as the rig's gateway, which has to be gone by now for its ports
    // to be free again.
    Gateway again(rig.config("", top));
    ASSERT_TRUE(again.wait_log("routes read back")) << again.log();
    auto c = rig.ready_client();
    const auto p = c->paragraphs();
    ASSERT_GE(p.size(), 4u) << c->text;
    // Labels never set fall back to the index plus one: index 1 reads "Input 2", while 0 and 2
    // come from the state file.
    EXPECT_EQ(p[2],
              "INPUT LABELS:\n0 CAM ONE\n1 Input 2\n2 Kamera drei \xC3\xA4\n3 Input 4\n4 Input 5\n"
              "5 Input 6\n6 Input 7\n7 Input 8");
    EXPECT_EQ(p[3],
              "OUTPUT LABELS:\n0 Output 1\n1 Output 2\n2 Output 3\n3 Output 4\n4 Output 5\n"
              "5 Output 6\n6 Output 7\n7 PGM");
    EXPECT_EQ(again.stop(SIGINT), 0);
}

}  // namespace
}  // namespace kv::gateway_test

namespace kv::gateway_test {
namespace {

// The panel's input names are the starting labels, taken once: after a
// client changed one, the gateway's own are kept even when the panel's change.
TEST(GatewayService, ThePanelsInputNamesAreTakenOnceAndThenItsOwnAreKept) {
    TempFile state("panel-state.json");
    std::remove(state.path.c_str());
    TempFile panel("input-names.json",
                   R"({"switchers": {"address:127.0.0.1": ["CAM 1", "", "演播室 3"]}})");
    // The raw string stops inside the quoted path, so the last piece has to close both the quote
    // and the object.
    const std::string switcher = R"("input_labels_from_panel": {"file": ")" + panel.path + "\"}";
    const std::string top = "\"state_file\": \"" + state.path + "\"";
    RouterRig rig(switcher, top);
    ASSERT_TRUE(rig.ready) << rig.gateway->log();
    EXPECT_NE(rig.gateway->log().find("input names taken from the panel's"), std::string::npos)
        << rig.gateway->log();
    {
        auto a = rig.ready_client();
        const auto p = a->paragraphs();
        ASSERT_GE(p.size(), 3u) << a->text;
        // The empty name at index 1 and the indexes past the end of the panel's list get the
        // default label, so 1 reads "Input 2" and 3 reads "Input 4".
        EXPECT_EQ(p[2],
                  "INPUT LABELS:\n0 CAM 1\n1 Input 2\n2 演播室 3\n3 Input 4\n4 Input 5\n"
                  "5 Input 6\n6 Input 7\n7 Input 8");
        ASSERT_TRUE(a->send("INPUT LABELS:\n0 GALLERY\n\n"));
        EXPECT_EQ(a->next(), "ACK");
    }
    EXPECT_EQ(rig.gateway->stop(SIGTERM), 0);

    // The temporary stream is closed at the end of this statement, so the new names are on disk
    // before the second gateway starts.
    std::ofstream(panel.path) << R"({"switchers": {"address:127.0.0.1": ["PANEL NEW"]}})";
    Gateway again(rig.config(switcher, top));
    ASSERT_TRUE(again.wait_log("routes read back")) << again.log();
    EXPECT_EQ(again.log().find("taken from the panel"), std::string::npos) << again.log();
    auto c = rig.ready_client();
    const auto p = c->paragraphs();
    ASSERT_GE(p.size(), 3u) << c->text;
    // Index 2 still has the name from the first panel file, though the new file lists only one. So
    // the whole set was kept, not just the label the client changed.
    EXPECT_EQ(p[2].rfind("INPUT LABELS:\n0 GALLERY\n1 Input 2\n2 演播室 3\n", 0), 0u) << p[2];
    EXPECT_EQ(again.stop(), 0);
}

// --demo: simulated devices in the process, the front ends on their fixed
// loopback ports. Skipped where another program holds one of those ports.
TEST(GatewayService, TheDemoServesItsSimulatedSwitcherAndMultiviewer) {
    Gateway demo(std::vector<std::string>{"--demo"});
    const bool started = demo.wait_log("routes read back", 8s);
    // Only a log with "cannot" in it counts as a taken port; any other failure to start fails the
    // assertion below instead of being skipped.
    if (!started && demo.log().find("cannot") != std::string::npos) {
        GTEST_SKIP() << "a demo port is taken here: " << demo.log();
    }
    ASSERT_TRUE(started) << demo.log();
    ASSERT_TRUE(demo.wait_log("multiviewer demo-multiviewer at 127.0.0.2: read back"))
        << demo.log();
    RouterClient client(9990);
    ASSERT_TRUE(client.connected());
    const std::string device = client.next_starting("VIDEOHUB DEVICE:");
    EXPECT_NE(device.find("Device present: true"), std::string::npos) << device;
    EXPECT_NE(device.find("(simulated)"), std::string::npos) << device;
    // Takes the rest of the prelude, so that the next paragraph read is the answer to the route
    // request.
    client.next_starting("END PRELUDE:");
    // Output first, then input, both from 0: output 7 is to show input 2.
    ASSERT_TRUE(client.send("VIDEO OUTPUT ROUTING:\n7 2\n\n"));
    EXPECT_EQ(client.next(), "ACK");
    EXPECT_EQ(client.next(), "VIDEO OUTPUT ROUTING:\n7 2");
    EXPECT_EQ(demo.stop(), 0);
}

}  // namespace
}  // namespace kv::gateway_test
