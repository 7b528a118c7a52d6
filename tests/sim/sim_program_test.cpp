/*
 * Tests the simulator from its command line inwards, first in-process and then as a real child
 * process. parse_options fills an Options value with one entry per device group, and
 * build_simulator turns that into devices and front ends. The Program helper starts the executable
 * with its standard output on a pipe. The run tests read its startup lines in the order they are
 * printed, use the port and pty path found in them, and check the exit status.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>

#include "sim/cli.h"
#include "sim/frame_rules.h"
#include "sim_support.h"

// POSIX leaves this declaration to the program. Passing it to posix_spawn gives the child the
// environment of the test.
extern char** environ;

namespace kv::sim {
namespace {

using test::frame_of;
using test::kLoopback;
using test::SerialEnd;
using test::UdpClient;
using namespace std::chrono_literals;

TEST(Options, DeviceGroupsFaultsAndFrontEnds) {
    Options o;
    std::string error;
    // --device opens the next group, so what comes before the first one belongs to device 0, while
    // --log stands outside the groups. A value may be the next argument or follow an equals sign,
    // as the two --udp options show.
    ASSERT_TRUE(parse_options({"--log",
                               "--name",
                               "AB",
                               "--number",
                               "3",
                               "--udp",
                               "127.0.0.1:7001",
                               "--udp=127.0.0.2:7002",
                               "--delay",
                               "300",
                               "--chunks",
                               "5:20",
                               "--device",
                               "--multiviewer",
                               "--type",
                               "0xA1",
                               "--pty",
                               "--flip",
                               "18",
                               "--bad-checksum",
                               "--junk",
                               "4",
                               "--no-reply",
                               "--device",
                               "--hub",
                               "128",
                               "--hub-port",
                               "0",
                               "--name-hex",
                               "41 2D 42",
                               "--refuse-outputs",
                               "4,7"},
                              o, error))
        << error;
    EXPECT_TRUE(o.print_log);
    ASSERT_EQ(o.devices.size(), 3u);
    const DeviceOptions& a = o.devices[0];
    EXPECT_EQ(a.name, (Bytes{'A', 'B'}));
    EXPECT_EQ(a.number, 3);
    ASSERT_EQ(a.udp.size(), 2u);
    EXPECT_EQ(a.udp[1], (Ipv4Endpoint{0x7F000002u, 7002}));
    EXPECT_EQ(a.faults.delay_ms, 300);
    EXPECT_EQ(a.faults.chunk_size, 5u);
    EXPECT_EQ(a.faults.chunk_gap_ms, 20);
    const DeviceOptions& b = o.devices[1];
    EXPECT_EQ(b.multiviewer, true);
    EXPECT_EQ(b.type, 0xA1);
    EXPECT_TRUE(b.pty);
    EXPECT_EQ(b.faults.flip_byte, 18u);
    EXPECT_TRUE(b.faults.corrupt_checksum && b.faults.no_reply);
    EXPECT_EQ(b.faults.junk_count, 4);
    EXPECT_EQ(o.devices[2].hub, 128u);
    EXPECT_EQ(o.devices[2].hub_port, 0);
    EXPECT_EQ(o.devices[2].name, (Bytes{'A', 0x2D, 'B'}));
    EXPECT_EQ(o.devices[2].faults.refused_outputs, output_bit(4) | output_bit(7));
    // Faults stay within their group: what the third device refuses must not show up in the first.
    EXPECT_EQ(a.faults.refused_outputs, 0);
}

struct BadOption {
    const char* name;
    std::vector<std::string> args;
    const char* error;
};

class OptionError : public testing::TestWithParam<BadOption> {};

TEST_P(OptionError, IsReportedWithTheOption) {
    Options o;
    std::string error;
    EXPECT_FALSE(parse_options(GetParam().args, o, error));
    EXPECT_EQ(error, GetParam().error);
}

// When a value is wrong, the message repeats it after the option with a space, even if it came
// with an equals sign, as in RefuseZero. A trailing comma counts as an empty item and is an error.
// TwoKinds reports the second option, since the first has already settled the kind.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionError,
    testing::Values(
        BadOption{"Unknown", {"--frobnicate"}, "unknown option --frobnicate"},
        BadOption{"MissingValue", {"--udp"}, "--udp needs a value"},
        BadOption{"NoPort",
                  {"--udp", "127.0.0.1"},
                  "--udp 127.0.0.1: wants ADDRESS:PORT, e.g. 127.0.0.1:7000"},
        BadOption{"BigNumber",
                  {"--number", "300"},
                  "--number 300: wants a number 0..255 (decimal or 0x hex)"},
        BadOption{"HubTooBig", {"--hub", "255"}, "--hub 255: wants a count 1..254"},
        BadOption{"ChunkZero", {"--chunks", "0:5"}, "--chunks 0:5: wants SIZE or SIZE:GAP_MS"},
        BadOption{"TwoKinds",
                  {"--matrix", "--multiviewer"},
                  "--multiviewer: this device is already a matrix; start another with --device"},
        BadOption{"FlagWithValue", {"--pty=yes"}, "--pty takes no value"},
        BadOption{"RefuseOutputNine",
                  {"--refuse-outputs", "4,9"},
                  "--refuse-outputs 4,9: wants outputs 1..8 separated by commas, e.g. 4,7"},
        BadOption{"RefuseEmptyItem",
                  {"--refuse-outputs", "4,"},
                  "--refuse-outputs 4,: wants outputs 1..8 separated by commas, e.g. 4,7"},
        BadOption{"RefuseZero",
                  {"--refuse-outputs=0"},
                  "--refuse-outputs 0: wants outputs 1..8 separated by commas, e.g. 4,7"}),
    [](const testing::TestParamInfo<BadOption>& info) { return std::string(info.param.name); });

TEST(Options, BuildUsesTheStateFileThenTheOptions) {
    const std::string path = "/tmp/kv-sim-options-" + std::to_string(getpid());
    {
        // Leaving this block closes the stream and so writes the text out before build_simulator
        // reads the file.
        std::ofstream out(path);
        out << "type = 0xA1\nnumber = 9\nname = FILE\nwindow_count = 4\n";
    }
    Options o;
    std::string error;
    ASSERT_TRUE(parse_options(
        {"--state", path, "--number", "5", "--pty", "--device", "--hub", "3", "--hub-port", "0"}, o,
        error));
    Simulator sim;
    ASSERT_TRUE(build_simulator(o, sim, error)) << error;
    std::remove(path.c_str());
    const auto devices = sim.devices();
    ASSERT_EQ(devices.size(), 4u);
    const auto mv = devices[0]->multiviewer();
    ASSERT_TRUE(mv.has_value());
    // The option --number 5 wins over the 9 in the file, while name and window count keep the
    // file's values.
    EXPECT_EQ(mv->number, 5);
    EXPECT_EQ(std::string(mv->name.begin(), mv->name.end()), "FILE");
    EXPECT_EQ(mv->window_count, 4);
    EXPECT_EQ(devices[3]->label(), "MATRIX3 0x82/3");
    const auto fronts = sim.front_ends();
    // The pty is one front end, and the three hub devices share the other.
    ASSERT_EQ(fronts.size(), 2u);

    Options wrong;
    // Parsing does not need the state file to exist; the error comes from building and counts
    // devices from 1.
    ASSERT_TRUE(parse_options({"--matrix", "--state", "/nonexistent/state"}, wrong, error));
    Simulator other;
    EXPECT_FALSE(build_simulator(wrong, other, error));
    EXPECT_EQ(error, "device 1: cannot read /nonexistent/state");
}

// The real program, started as an operator would.
class Program {
public:
    // If the pipe or the start fails, pid_ ends up as -1 and started() returns false. args is a
    // copy because argv needs writable strings that live until the spawn.
    explicit Program(std::vector<std::string> args) {
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // The program's own path is argv[0]. It must go in before the pointers are collected,
        // since inserting moves the strings.
        args.insert(args.begin(), KV_SIM_PROGRAM);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, KV_SIM_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) {
            // After a failed spawn the value of pid_ is unspecified, so it is set back.
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        // The parent has to drop its copy of the write end, or read would not report the end of
        // output once the child is gone.
        close(out[1]);
        out_ = out[0];
    }
    ~Program() {
        // kill with -1 would address every process the caller may signal. waitpid collects the
        // child so that no zombie stays behind.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0)
            close(out_);
    }

    // The next line of standard output, or "" after the timeout.
    std::string line(std::chrono::milliseconds timeout = 5s) {
        // Fixed once, so that several short reads together cannot stretch the timeout.
        const auto end = test::Clock::now() + timeout;
        for (;;) {
            // One read can bring several lines, so the buffer is searched before waiting, and what
            // follows the line break stays for the next call. A blank line also comes back as "",
            // just like a timeout.
            const std::size_t nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                std::string l = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return l;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - test::Clock::now());
            pollfd p{out_, POLLIN, 0};
            // The remaining time is tested first because a negative timeout makes poll wait
            // without limit. A half line stays in buffer_.
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return "";
            char chunk[512];
            const ssize_t n = read(out_, chunk, sizeof chunk);
            if (n <= 0)
                return "";
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // Sends the signal and returns the exit status, or -1.
    int stop(int signal_number) {
        // Call this only while started() is true, since kill treats a pid_ of -1 as a whole group
        // of processes. The wait after it has no time limit.
        kill(pid_, signal_number);
        int status = 0;
        waitpid(pid_, &status, 0);
        // The child is collected now, and the destructor must not signal a process that gets the
        // same number later.
        pid_ = -1;
        // A child killed by the signal gives -1, so a 0 shows that the program caught it and ended
        // in good order.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // For runs that end by themselves. Nothing reads the pipe meanwhile, so a child that fills it
    // would block and this would not return.
    int wait_exit() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
};

TEST(ProgramRun, AnswersOnUdpAndPtyLogsAndStopsOnSigterm) {
    // Port 0 lets the system pick a free port, which the program then prints.
    Program program({"--name", "AB", "--number", "3", "--udp", "127.0.0.1:0", "--pty", "--log"});
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.line(), "device: AB 0x82/3");
    const std::string udp = program.line();
    const std::string pty = program.line();
    ASSERT_EQ(udp.rfind("udp: 127.0.0.1:", 0), 0u) << udp;
    ASSERT_EQ(pty.rfind("pty: /dev/pts/", 0), 0u) << pty;
    const auto port = static_cast<std::uint16_t>(std::stoi(udp.substr(15)));

    UdpClient panel;
    panel.send_to(kLoopback, port, test::discovery_request());
    const auto got = panel.receive(1, 3s);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes, build_discovery_reply(0x82, 3, {'A', 'B'}, Link::network));
    const std::string logged = program.line();
    EXPECT_NE(logged.find("#1 udp AB 0x82/3 | A5 6C 14 00 81 FF 01"), std::string::npos) << logged;
    EXPECT_NE(logged.find("0xFF discovery"), std::string::npos) << logged;

    SerialEnd serial(pty.substr(5));
    ASSERT_TRUE(serial.write_all(std::string("2All.")));
    EXPECT_NE(program.line().find("route text \"2All.\": input 2 to all outputs"),
              std::string::npos);

    EXPECT_EQ(program.stop(SIGTERM), 0);
}

TEST(ProgramRun, HelpAndBadOptions) {
    Program help({"--help"});
    ASSERT_TRUE(help.started());
    EXPECT_EQ(help.line(),
              "Usage: korvelin-sim [--log] [DEVICE OPTIONS] [--device DEVICE OPTIONS]...");
    EXPECT_EQ(help.wait_exit(), 0);
    EXPECT_NE(usage_text().find("--state FILE"), std::string::npos);

    Program bad({"--udp", "nowhere"});
    ASSERT_TRUE(bad.started());
    EXPECT_EQ(bad.wait_exit(), 2);
}

TEST(ProgramRun, StopsOnSigintToo) {
    Program program({"--multiviewer", "--udp", "127.0.0.1:0"});
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.line(), "device: MULTIVIEW 0xA1/1");
    // Waiting for this line keeps the signal from arriving before the program has set up its front
    // end.
    EXPECT_EQ(program.line().rfind("udp: 127.0.0.1:", 0), 0u);
    EXPECT_EQ(program.stop(SIGINT), 0);
}

}  // namespace
}  // namespace kv::sim
