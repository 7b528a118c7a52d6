// The router protocol front end against the simulated switcher over loopback
// UDP: what clients read, what reaches the switcher, and the clients that
// misbehave.
#include <gtest/gtest.h>

#include "gateway_rig.h"

namespace kv::gateway_test {
namespace {

// Drives the gateway as a client would: each test starts a simulated switcher and a gateway, sends
// blocks over TCP, and checks both the paragraphs clients read and the texts the simulator logged.
// Except for the last two tests, which start their own, RouterRig does the setup. Clients count
// inputs and outputs from zero and name the output first; the switcher's texts count from one and
// name the input first, so "7 2" becomes "3V8.". To show that nothing was sent, tests first wait
// for a later route read-back in the simulator's log. Paragraphs are read in order, so an unwanted
// one would turn up in place of the expected answer.
const std::string kLabelsAndLocks =
    "INPUT LABELS:\n0 Input 1\n1 Input 2\n2 Input 3\n3 Input 4\n4 Input 5\n5 Input 6\n"
    "6 Input 7\n7 Input 8\n\n"
    "OUTPUT LABELS:\n0 Output 1\n1 Output 2\n2 Output 3\n3 Output 4\n4 Output 5\n5 Output 6\n"
    "6 Output 7\n7 Output 8\n\n"
    "VIDEO OUTPUT LOCKS:\n0 U\n1 U\n2 U\n3 U\n4 U\n5 U\n6 U\n7 U\n\n";

// The model name is the one reported when a switcher's configuration gives no model_name. The
// closing blank line is part of the text, because the prelude is compared character for character.
const std::string kDevice =
    "VIDEOHUB DEVICE:\nDevice present: true\nModel name: KORVELIN Matrix 8x8\nVideo inputs: 8\n"
    "Video processing units: 0\nVideo outputs: 8\nVideo monitoring outputs: 0\nSerial ports: 0\n"
    "\n";

// The simulator starts with input n on output n.
const std::string kPrelude = "PROTOCOL PREAMBLE:\nVersion: 2.8\n\n" + kDevice + kLabelsAndLocks +
                             "VIDEO OUTPUT ROUTING:\n0 0\n1 1\n2 2\n3 3\n4 4\n5 5\n6 6\n7 7\n\n"
                             "END PRELUDE:\n\n";

TEST(GatewayRouter, SendsTheWholeDumpOnConnect) {
    RouterRig rig;
    ASSERT_TRUE(rig.ready) << rig.gateway->log();
    auto c = rig.client();
    ASSERT_TRUE(c->connected());
    // Waits for the length and not for a marker, so the comparison covers the whole prelude down
    // to its last blank line.
    c->read_until([&] { return c->text.size() >= kPrelude.size(); });
    EXPECT_EQ(c->text, kPrelude);
}

TEST(GatewayRouter, TakeIsAckedSentOnceAndHeardByEveryClient) {
    RouterRig rig;
    ASSERT_TRUE(rig.ready) << rig.gateway->log();
    auto a = rig.ready_client();
    auto b = rig.ready_client();
    // Input 2 to output 7, both counted from zero.
    ASSERT_TRUE(a->send("VIDEO OUTPUT ROUTING:\n7 2\n\n"));
    // The sender reads its ACK before the change itself; the other client reads the change alone.
    EXPECT_EQ(a->next(), "ACK");
    EXPECT_EQ(a->next(), "VIDEO OUTPUT ROUTING:\n7 2");
    EXPECT_EQ(b->next(), "VIDEO OUTPUT ROUTING:\n7 2");
    const auto log = rig.log_after_next_read_back();
    // Comparing with a list of one checks the text and also that it went out only once.
    EXPECT_EQ(routing_texts(log), std::vector<std::string>{"3V8."});
    for (const Logged& entry : log) {
        if (entry.description.rfind("route text", 0) == 0) {
            // The text is plain ASCII: 33 is '3', 56 is 'V', 38 is '8' and 2E is the closing '.'.
            EXPECT_EQ(entry.hex, "33 56 38 2E");
        }
    }
    // The read-back confirms it: no second change reaches the clients.
    ASSERT_TRUE(a->send("PING:\n\n"));
    // A routing block repeated because of the read-back would be read here in place of the ACK.
    EXPECT_EQ(a->next(), "ACK");
}

// One block of routes and its expected outcome on both sides. Each entry in lines must end with a
// newline, since the test adds only the blank line that closes the block.
struct SalvoCase {
    std::string lines;
    std::vector<std::string> texts;  // at the switcher, in order
    std::string heard;               // the routing block every client reads
};

// Outputs that take the same input share one text. In the first case outputs 0 and 3 both take
// input 2, which gives "3V1,4.", and output 7 takes input 4, which needs its own "5V8.". In the
// third, "4 1" is replaced by "4 6" before anything is sent, so input 1 appears neither at the
// switcher nor in what clients read.
TEST(GatewayRouter, SalvoGoesOutAsTheFewestTexts) {
    const std::vector<SalvoCase> cases = {
        {"0 2\n3 2\n7 4\n", {"3V1,4.", "5V8."}, "VIDEO OUTPUT ROUTING:\n0 2\n3 2\n7 4"},
        {"0 5\n1 5\n2 5\n", {"6V1,2,3."}, "VIDEO OUTPUT ROUTING:\n0 5\n1 5\n2 5"},
        // A later line for the same output wins.
        {"4 1\n4 6\n5 6\n", {"7V5,6."}, "VIDEO OUTPUT ROUTING:\n4 6\n5 6"},
    };
    for (const SalvoCase& salvo : cases) {
        SCOPED_TRACE(salvo.lines);
        // A new rig for each case puts input n back on output n and starts an empty log, so no
        // case sees another's routes or texts.
        RouterRig rig;
        ASSERT_TRUE(rig.ready) << rig.gateway->log();
        auto a = rig.ready_client();
        auto b = rig.ready_client();
        ASSERT_TRUE(a->send("VIDEO OUTPUT ROUTING:\n" + salvo.lines + "\n"));
        EXPECT_EQ(a->next(), "ACK");
        EXPECT_EQ(a->next(), salvo.heard);
        EXPECT_EQ(b->next(), salvo.heard);
        EXPECT_EQ(routing_texts(rig.log_after_next_read_back()), salvo.texts);
    }
}

TEST(GatewayRouter, LocksBelongToTheClientsAddress) {
    RouterRig rig;
    ASSERT_TRUE(rig.ready) << rig.gateway->log();
    auto a = rig.ready_client("127.0.0.1");
    auto b = rig.ready_client("127.0.0.2");
    ASSERT_TRUE(a->send("VIDEO OUTPUT LOCKS:\n3 O\n\n"));
    EXPECT_EQ(a->next(), "ACK");
    EXPECT_EQ(a->next(), "VIDEO OUTPUT LOCKS:\n3 O");
    EXPECT_EQ(b->next(), "VIDEO OUTPUT LOCKS:\n3 L");

    // Another address may neither route the output nor release it.
    ASSERT_TRUE(b->send("VIDEO OUTPUT ROUTING:\n3 6\n\n"));
    EXPECT_EQ(b->next(), "NAK");
    ASSERT_TRUE(b->send("VIDEO OUTPUT LOCKS:\n3 U\n\n"));
    EXPECT_EQ(b->next(), "NAK");
    // A second connection from the owner's address is the owner.
    auto a2 = rig.ready_client("127.0.0.1");
    // Paragraph 4 of the prelude is the lock block, after the preamble, the device, the input
    // labels and the output labels.
    EXPECT_NE(a2->paragraphs()[4].find("3 O"), std::string::npos) << a2->text;
    // The same route that was just refused to the other address; the lock does not stop its owner.
    ASSERT_TRUE(a2->send("VIDEO OUTPUT ROUTING:\n3 6\n\n"));
    EXPECT_EQ(a2->next(), "ACK");
    EXPECT_EQ(b->next(), "VIDEO OUTPUT ROUTING:\n3 6");
    // Force releases it for everyone.
    ASSERT_TRUE(b->send("VIDEO OUTPUT LOCKS:\n3 F\n\n"));
    EXPECT_EQ(b->next(), "ACK");
    EXPECT_EQ(b->next(), "VIDEO OUTPUT LOCKS:\n3 U");
    // The routing change "3 6" is still unread on this connection, so the lock block has to be
    // searched for and is not simply the next paragraph.
    EXPECT_EQ(a->next_starting("VIDEO OUTPUT LOCKS:"), "VIDEO OUTPUT LOCKS:\n3 U");
    ASSERT_TRUE(b->send("VIDEO OUTPUT ROUTING:\n3 1\n\n"));
    EXPECT_EQ(b->next(), "ACK");
    // Two texts for three routing attempts: the owner's "3 6" as "7V4." and the "3 1" sent after
    // the forced release as "2V4.". The refused "3 6" would show as a second "7V4.".
    EXPECT_EQ(routing_texts(rig.log_after_next_read_back()),
              (std::vector<std::string>{"7V4.", "2V4."}));
}

// A refused block must leave no trace at the switcher, with the other client, or in the labels and
// locks, so each of these is checked after the whole list has been sent.
TEST(GatewayRouter, MalformedBlocksChangeNothing) {
    RouterRig rig;
    ASSERT_TRUE(rig.ready) << rig.gateway->log();
    auto a = rig.ready_client();
    auto b = rig.ready_client();
    const std::vector<std::string> refused = {
        "VIDEO OUTPUT ROUTING:\n8 1\n\n",               // output out of range
        "VIDEO OUTPUT ROUTING:\n0 8\n\n",               // input out of range
        "VIDEO OUTPUT ROUTING:\n0\n\n",                 // no input
        "VIDEO OUTPUT ROUTING:\nx 1\n\n",               // not a number
        "VIDEO OUTPUT ROUTING:\n0 1 2\n\n",             // more than two numbers
        "VIDEO OUTPUT ROUTING:\n-1 0\n\n",              // negative
        "VIDEO OUTPUT ROUTING:\n0  1\n\n",              // two spaces
        "VIDEO OUTPUT ROUTING:\n0 1\n9 9\n\n",          // one bad line refuses the salvo
        "INPUT LABELS:\n8 CAM\n\n",                     // no such input
        "INPUT LABELS:\n0 CAM\t2\n\n",                  // a control character
        "OUTPUT LABELS:\nfoo\n\n",                      // no number
        "VIDEO OUTPUT LOCKS:\n0 X\n\n",                 // no such lock action
        "VIDEO OUTPUT LOCKS:\n9 O\n\n",                 // no such output
        "VIDEOHUB DEVICE:\nDevice present: false\n\n",  // not the client's to set
        "CONFIGURATION:\nTake Mode: true\n\n",          // unknown block
    };
    for (const std::string& block : refused) {
        SCOPED_TRACE(block);
        // Each block gets its own NAK before the next is sent, so a wrong answer is reported
        // against the block that caused it.
        ASSERT_TRUE(a->send(block));
        EXPECT_EQ(a->next(), "NAK");
    }
    // Text outside a block is no block: the first answer is the PING's.
    ASSERT_TRUE(a->send("hello\nvideo output routing:\n0 1\n\nPING:\n\n"));
    EXPECT_EQ(a->next(), "ACK");
    // This also tells the PING's ACK from one for the lower-case header: had that block been
    // accepted, its "0 1" would be in the log. The same goes for the valid "0 1" line ahead of "9
    // 9" in the refused salvo.
    EXPECT_TRUE(routing_texts(rig.log_after_next_read_back()).empty());
    // Nothing reached the other client, and every label and lock is as it was.
    ASSERT_TRUE(b->send("PING:\n\n"));
    EXPECT_EQ(b->next(), "ACK");
    // A header with no lines under it asks for the block's current content and changes nothing.
    ASSERT_TRUE(a->send("INPUT LABELS:\n\nOUTPUT LABELS:\n\nVIDEO OUTPUT LOCKS:\n\n"));
    std::string dump;
    // Three requests give six paragraphs, an ACK and a block each. The ACKs are dropped and the
    // blocks joined in the order they came.
    for (int i = 0; i < 6; ++i) {
        const std::string p = a->next();
        if (p != "ACK") {
            // The reader returns a paragraph without its closing blank line, so it is put back to
            // match the expected text.
            dump += p + "\n\n";
        }
    }
    EXPECT_EQ(dump, kLabelsAndLocks);
}

TEST(GatewayRouter, FiftyClientsAtOnce) {
    RouterRig rig;
    ASSERT_TRUE(rig.ready) << rig.gateway->log();
    std::vector<std::unique_ptr<RouterClient>> clients;
    // The connections are opened before any prelude is read, so the gateway has to serve them side
    // by side.
    for (int i = 0; i < 50; ++i) {
        clients.push_back(rig.client());
        ASSERT_TRUE(clients.back()->connected()) << i;
    }
    for (auto& c : clients) {
        c->read_until([&] { return c->text.size() >= kPrelude.size(); });
        ASSERT_EQ(c->text, kPrelude);
        // The prelude was read as raw text, so its paragraphs still have to be skipped before
        // next() can give what follows.
        c->skip_all();
    }
    ASSERT_TRUE(clients[17]->send("VIDEO OUTPUT ROUTING:\n2 7\n\n"));
    // The sender's ACK is taken here, which lets the loop below treat the sender like the other
    // clients.
    EXPECT_EQ(clients[17]->next(), "ACK");
    for (auto& c : clients) {
        EXPECT_EQ(c->next(), "VIDEO OUTPUT ROUTING:\n2 7");
    }
    EXPECT_EQ(routing_texts(rig.log_after_next_read_back()), std::vector<std::string>{"8V3."});
    EXPECT_TRUE(rig.gateway->wait_log("connected (50 now)")) << rig.gateway->log();
}

TEST(GatewayRouter, ClientThatNeverReadsIsCutOffWithoutDelayingOthers) {
    // The line limit is raised to 8192 because a label line below is about 4000 characters long.
    RouterRig rig("", R"("max_line_bytes": 8192)");
    ASSERT_TRUE(rig.ready) << rig.gateway->log();
    auto other = rig.ready_client();
    // Long labels make every dump large.
    std::string labels = "INPUT LABELS:\n";
    // Eight labels of 4000 characters make one input label dump about 32 KB.
    for (int i = 0; i < 8; ++i) {
        labels += std::to_string(i) + " " + std::string(4000, static_cast<char>('a' + i)) + "\n";
    }
    ASSERT_TRUE(other->send(labels + "\n"));
    EXPECT_EQ(other->next(), "ACK");
    other->skip_all();

    RouterClient sleeper(rig.router_port, "127.0.0.1", 4096);
    ASSERT_TRUE(sleeper.connected());
    std::string requests;
    for (int i = 0; i < 20; ++i) {
        requests += "INPUT LABELS:\n\n";
    }
    // About 32 KB of answer per request, far below the flood rate: soon over
    // the 1 MiB the gateway keeps for a client, since the sleeper reads none.
    bool cut = false;
    // A round asks for 20 dumps of about 32 KB, some 640 KB, so two rounds already ask for more
    // than 1 MiB. The further rounds leave room for what the sockets between the two ends take up.
    for (int round = 0; round < 40 && !cut; ++round) {
        // A failed send means the connection is already gone, so the loop ends and the log is
        // checked below.
        if (!sleeper.send(requests)) {
            break;
        }
        const auto start = Clock::now();
        ASSERT_TRUE(other->send("PING:\n\n"));
        ASSERT_EQ(other->next(2s), "ACK") << round;
        // While answers pile up for the sleeper, the other client's PING must still be answered
        // within half a second.
        EXPECT_LT(Clock::now() - start, 500ms) << round;
        cut = rig.gateway->log_count("cut off: does not read") > 0;
    }
    EXPECT_TRUE(rig.gateway->wait_log("cut off: does not read what it is sent"))
        << rig.gateway->log();
    // The other client is still served.
    ASSERT_TRUE(other->send("VIDEO OUTPUT ROUTING:\n0 3\n\n"));
    other->skip_all();
    EXPECT_EQ(other->next(), "ACK");
    EXPECT_EQ(other->next(), "VIDEO OUTPUT ROUTING:\n0 3");
}

// One way to exceed a limit: a name for the trace, the raw bytes to send, and a piece of the log
// line that gives the reason for the cut.
struct LimitCase {
    std::string what;
    std::string bytes;
    std::string logged;
};

// The limits are set low, 64 bytes a line and 16 lines a block, so short input exceeds them. The
// long line has 102 characters and the long block 20 lines. The junk has no line end at all, so
// the line limit has to apply to a line still being received.
TEST(GatewayRouter, ClientBeyondTheLimitsIsCutOff) {
    std::string long_block = "VIDEO OUTPUT ROUTING:\n";
    for (int i = 0; i < 20; ++i) {
        long_block += "0 1\n";
    }
    std::string pings;
    for (int i = 0; i < 5000; ++i) {
        pings += "PING:\n\n";
    }
    const std::vector<LimitCase> cases = {
        {"a line over max_line_bytes", "VIDEO OUTPUT ROUTING:\n0 " + std::string(100, '1') + "\n\n",
         "over the line limit"},
        {"junk without line ends", std::string(5000, 'x'), "over the line limit"},
        {"a block over max_block_lines", long_block + "\n", "over the block limit"},
        {"a flood of blocks", pings, "floods"},
    };
    for (const LimitCase& limit : cases) {
        SCOPED_TRACE(limit.what);
        RouterRig rig("", R"("max_line_bytes": 64, "max_block_lines": 16)");
        ASSERT_TRUE(rig.ready) << rig.gateway->log();
        auto other = rig.ready_client();
        auto bad = rig.ready_client();
        // The result is not checked, because the gateway may close the connection before the last
        // bytes are written.
        bad->send(limit.bytes);
        EXPECT_TRUE(bad->closed());
        EXPECT_TRUE(rig.gateway->wait_log(limit.logged)) << rig.gateway->log();
        ASSERT_TRUE(other->send("PING:\n\n"));
        EXPECT_EQ(other->next(), "ACK");
        // The oversized block is made of valid "0 1" lines, yet none of them may reach the
        // switcher.
        EXPECT_TRUE(routing_texts(rig.log_after_next_read_back()).empty());
    }
}

TEST(GatewayRouter, ClientGoneMidBlockChangesNothing) {
    RouterRig rig;
    ASSERT_TRUE(rig.ready) << rig.gateway->log();
    auto other = rig.ready_client();
    {
        auto gone = rig.ready_client();
        // Both lines are complete and valid, but the blank line that would close the block is
        // missing.
        ASSERT_TRUE(gone->send("VIDEO OUTPUT ROUTING:\n0 5\n1 5\n"));
    }
    // The client closes as it goes out of scope. Waiting for the gateway to notice ensures that
    // the log check below comes after the unfinished block was dropped.
    EXPECT_TRUE(rig.gateway->wait_log("left (1 now)")) << rig.gateway->log();
    EXPECT_TRUE(routing_texts(rig.log_after_next_read_back()).empty());
    ASSERT_TRUE(other->send("VIDEO OUTPUT ROUTING:\n1 5\n\n"));
    EXPECT_EQ(other->next(), "ACK");
    EXPECT_EQ(other->next(), "VIDEO OUTPUT ROUTING:\n1 5");
    EXPECT_EQ(routing_texts(rig.log_after_next_read_back()), std::vector<std::string>{"6V2."});
}

TEST(GatewayRouter, SilentSwitcherIsAbsentAndItsTakesRefused) {
    RouterRig rig;
    ASSERT_TRUE(rig.ready) << rig.gateway->log();
    auto a = rig.ready_client();
    auto b = rig.ready_client();
    // The same switcher, now answering nothing.
    rig.sim.reset();
    // The new simulator takes the same UDP port, so the old one must be destroyed first. With
    // --no-reply it still logs what it receives, which the log check further down relies on.
    rig.start_sim({"--no-reply"});
    ASSERT_TRUE(rig.sim->ready());
    const std::string absent = "VIDEOHUB DEVICE:\nDevice present: false";
    // Only the header and the first line are compared, since the rest of the device block follows
    // them.
    EXPECT_EQ(a->next_starting("VIDEOHUB DEVICE:").substr(0, absent.size()), absent);
    EXPECT_EQ(b->next_starting("VIDEOHUB DEVICE:").substr(0, absent.size()), absent);
    ASSERT_TRUE(a->send("VIDEO OUTPUT ROUTING:\n0 4\n\n"));
    EXPECT_EQ(a->next(), "NAK");
    // A dump has no routing while they are unknown.
    ASSERT_TRUE(a->send("VIDEO OUTPUT ROUTING:\n\n"));
    EXPECT_EQ(a->next(), "NAK");
    EXPECT_TRUE(routing_texts(rig.log_after_next_read_back()).empty());
    // A client connecting now reads the device absent and no routing block.
    auto c = rig.client();
    c->next_starting("END PRELUDE:");
    const std::string prelude = c->text;
    EXPECT_NE(prelude.find("Device present: false"), std::string::npos) << prelude;
    EXPECT_EQ(prelude.find("VIDEO OUTPUT ROUTING:"), std::string::npos) << prelude;
    // It answers again: present, with its routes.
    rig.sim.reset();
    rig.start_sim();
    const std::string present = "VIDEOHUB DEVICE:\nDevice present: true";
    EXPECT_EQ(a->next_starting("VIDEOHUB DEVICE:").substr(0, present.size()), present);
    // The restarted simulator has input n on output n again, and clients are sent the full table
    // without asking.
    EXPECT_EQ(a->next_starting("VIDEO OUTPUT ROUTING:"),
              "VIDEO OUTPUT ROUTING:\n0 0\n1 1\n2 2\n3 3\n4 4\n5 5\n6 6\n7 7");
}

TEST(GatewayRouter, RouteMadeBehindItsBackReachesTheClients) {
    RouterRig rig;
    ASSERT_TRUE(rig.ready) << rig.gateway->log();
    auto a = rig.ready_client();
    auto b = rig.ready_client("127.0.0.2");
    // The command line tool sends to the switcher directly, past the gateway, which can learn of
    // the route only from its next timed read-back. The tool counts from one with the input first:
    // input 4 to outputs 2 and 6 reaches clients as "1 3" and "5 3".
    const auto run =
        cli_test::run_cli({"matrix", "route", "--ip", "127.0.0.1", "--device-port",
                           std::to_string(rig.device_port), "--local-port", "0", "4", "2", "6"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(a->next(), "VIDEO OUTPUT ROUTING:\n1 3\n5 3");
    EXPECT_EQ(b->next(), "VIDEO OUTPUT ROUTING:\n1 3\n5 3");
}

// Here the ACK says only that the take was accepted; the routing block waits for the read-back.
// Timed read-backs are off, so the simulator's log holds just the start, the take and the check
// after it.
TEST(GatewayRouter, VerifiedTakeTellsWhatTheSwitcherReports) {
    // The switcher keeps output 4's input whatever it is told.
    RouterRig rig(R"("verified_takes": true, "read_back_interval_ms": 0)", "",
                  {"--refuse-outputs", "4"});
    ASSERT_TRUE(rig.ready) << rig.gateway->log();
    auto a = rig.ready_client();
    ASSERT_TRUE(a->send("VIDEO OUTPUT ROUTING:\n2 0\n3 0\n\n"));
    EXPECT_EQ(a->next(), "ACK");
    // Only what the read-back saw taken is told.
    EXPECT_EQ(a->next(), "VIDEO OUTPUT ROUTING:\n2 0");
    // The read-back at start, the take, the read-back after it.
    const auto log = rig.sim->log(3);
    // Both outputs were asked for in one text, so the missing "3 0" above is due to the switcher's
    // refusal and not to the gateway holding it back.
    EXPECT_EQ(routing_texts(log), std::vector<std::string>{"1V3,4."});
}

TEST(GatewayRouter, OneSocatSession) {
    if (access("/usr/bin/socat", X_OK) != 0) {
        GTEST_SKIP() << "socat is not installed";
    }
    RouterRig rig;
    ASSERT_TRUE(rig.ready) << rig.gateway->log();
    // The sleep keeps socat's input open for a second, giving the answers time to arrive before
    // the session ends. The doubled backslashes leave the \n for the shell's printf to turn into
    // line ends.
    Child socat("/bin/sh", {"-c",
                            "(printf 'VIDEO OUTPUT ROUTING:\\n6 1\\n\\n'; sleep 1) | socat - "
                            "TCP:127.0.0.1:" +
                                std::to_string(rig.router_port)});
    const std::string expected = kPrelude + "ACK\n\nVIDEO OUTPUT ROUTING:\n6 1\n\n";
    EXPECT_EQ(socat.wait_exit(10s), 0);
    EXPECT_EQ(socat.out_text, expected);
    EXPECT_EQ(routing_texts(rig.log_after_next_read_back()), std::vector<std::string>{"2V7."});
}

// Both simulators use the same port on different loopback addresses, because the configuration has
// one device_port for its switchers.
TEST(GatewayRouter, EachSwitcherHasItsOwnListener) {
    const int device_port = test::free_udp_port();
    const int first_port = free_tcp_port();
    const int second_port = free_tcp_port();
    Simulator first({"--udp", "127.0.0.1:" + std::to_string(device_port)});
    Simulator second({"--udp", "127.0.0.2:" + std::to_string(device_port)});
    ASSERT_TRUE(first.ready() && second.ready());
    Gateway gateway(R"({"switchers": [
        {"name": "one", "ip": "127.0.0.1", "read_back_interval_ms": 500, "router_port": )" +
                    std::to_string(first_port) + R"(},
        {"name": "two", "ip": "127.0.0.2", "router_port": )" +
                    std::to_string(second_port) + R"(, "model_name": "Second 8x8"}],
        "local_port": 0, "device_port": )" +
                    std::to_string(device_port) + "}");
    ASSERT_TRUE(gateway.wait_log("switcher two at 127.0.0.2: routes read back")) << gateway.log();
    ASSERT_TRUE(gateway.wait_log("switcher one at 127.0.0.1: routes read back")) << gateway.log();
    RouterClient a(first_port);
    RouterClient b(second_port);
    a.next_starting("END PRELUDE:");
    b.next_starting("END PRELUDE:");
    EXPECT_NE(a.text.find("Model name: KORVELIN Matrix 8x8\n"), std::string::npos);
    EXPECT_NE(b.text.find("Model name: Second 8x8\n"), std::string::npos);
    ASSERT_TRUE(b.send("VIDEO OUTPUT ROUTING:\n5 0\n\n"));
    EXPECT_EQ(b.next(), "ACK");
    EXPECT_EQ(b.next(), "VIDEO OUTPUT ROUTING:\n5 0");
    // The first switcher's client hears nothing of it: its next paragraph is
    // its own PING's answer.
    ASSERT_TRUE(a.send("PING:\n\n"));
    EXPECT_EQ(a.next(), "ACK");
    EXPECT_EQ(routing_texts(second.log(2)), std::vector<std::string>{"1V6."});
    // The first switcher's next read-back comes after anything sent to it.
    const auto first_log = next_logged(first, "0x52 route read-back");
    EXPECT_EQ(count_described(first_log, "0x52 route read-back"), 2u);
    EXPECT_TRUE(routing_texts(first_log).empty());
}

// With timed read-backs a silent switcher has its takes refused. With the interval at 0 no later
// read-back would lift such a refusal, so a take is still acknowledged and sent although the
// device reads as absent.
TEST(GatewayRouter, WithoutTimedReadBacksAMissedReplyRefusesNoTake) {
    const int device_port = test::free_udp_port();
    const int router_port = free_tcp_port();
    Simulator sim({"--udp", "127.0.0.1:" + std::to_string(device_port), "--no-reply"});
    ASSERT_TRUE(sim.ready());
    Gateway gateway(R"({"switchers": [{"name": "quiet", "ip": "127.0.0.1", "router_port": )" +
                    std::to_string(router_port) +
                    R"(, "read_back_interval_ms": 0}], "local_port": 0, "device_port": )" +
                    std::to_string(device_port) + "}");
    ASSERT_TRUE(gateway.wait_log("switcher quiet at 127.0.0.1: no routes")) << gateway.log();
    RouterClient a(router_port);
    a.next_starting("END PRELUDE:");
    EXPECT_NE(a.text.find("Device present: false"), std::string::npos) << a.text;
    ASSERT_TRUE(a.send("VIDEO OUTPUT ROUTING:\n1 1\n\n"));
    EXPECT_EQ(a.next(), "ACK");
    // The routes stay unknown: no routing block follows, only the PING's answer.
    ASSERT_TRUE(a.send("PING:\n\n"));
    EXPECT_EQ(a.next(), "ACK");
    // The unanswered read-back at start and the take, input 1 to output 1 counted from one as
    // "2V2.".
    EXPECT_EQ(routing_texts(sim.log(2)), std::vector<std::string>{"2V2."});
}

}  // namespace
}  // namespace kv::gateway_test
