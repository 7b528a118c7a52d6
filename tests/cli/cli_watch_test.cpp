#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

#include "cli_support.h"

namespace kv::cli_test {
namespace {

// korvelin-cli left running, read a line at a time and told to stop by a
// signal, as a supervisor or a shell's Ctrl+C would.
class Running {
public:
    explicit Running(std::vector<std::string> args) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        args.insert(args.begin(), KV_CLI_PROGRAM);
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, KV_CLI_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        out_ = out[0];
    }
    ~Running() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) {
            close(out_);
        }
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    // The next whole line of standard output; empty if none came in time.
    std::string next_line(std::chrono::milliseconds timeout = 5s) {
        const auto end = Clock::now() + timeout;
        while (true) {
            const std::size_t nl = text_.find('\n');
            if (nl != std::string::npos) {
                std::string line = text_.substr(0, nl);
                text_.erase(0, nl + 1);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            if (out_ < 0 || left.count() <= 0) {
                return {};
            }
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                continue;
            }
            char chunk[4096];
            const ssize_t n = read(out_, chunk, sizeof chunk);
            if (n <= 0) {
                close(out_);
                out_ = -1;
            } else {
                text_.append(chunk, static_cast<std::size_t>(n));
            }
        }
    }

    void signal(int sig) const { kill(pid_, sig); }

    // The exit status, -1 when it did not end in time or ended by a signal.
    int wait_exit(std::chrono::milliseconds timeout = 10s) {
        const auto end = Clock::now() + timeout;
        while (Clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string text_;
};

Json line_json(const std::string& line) {
    return Json::parse(line, nullptr, /*allow_exceptions=*/false);
}

struct WatchCase {
    const char* name;
    std::vector<std::string> device;        // the simulator's device options
    std::vector<std::string> watch;         // the watch command
    std::vector<std::string> change;        // what the other process does
    std::string field;                      // where the change shows
    std::function<bool(const Json&)> sees;  // whether the line shows the change
    int stop_signal;
    bool by_search = false;  // the watch finds the device by its name, not --ip
};

class Watch : public testing::TestWithParam<WatchCase> {};

// The watch says the device's state once, then each change another process
// makes, one JSON line each; a signal ends it with exit status 0.
TEST_P(Watch, SeesAChangeMadeByAnotherProcess) {
    const WatchCase& c = GetParam();
    Simulator sim(joined(c.device, {"--udp", "127.0.0.1:0"}));
    ASSERT_TRUE(sim.ready());
    const std::vector<std::string> search = {"--broadcast", "127.0.0.1",    "--device-port",
                                             sim.udp_port,  "--local-port", "0"};
    Running watch(
        joined(joined(c.watch, {"--interval", "200"}), c.by_search ? search : sim.over_udp()));

    const Json first = line_json(watch.next_line());
    ASSERT_TRUE(first.is_object());
    EXPECT_EQ(first["answering"], true);
    EXPECT_EQ(first["device"]["address"], "127.0.0.1");
    EXPECT_EQ(first["device"]["port"], std::stoi(sim.udp_port));
    ASSERT_TRUE(first.contains(c.field)) << first.dump();
    EXPECT_FALSE(c.sees(first[c.field])) << first.dump();

    const CliRun other = run_cli(joined(c.change, sim.over_udp()));
    ASSERT_EQ(other.exit_code, 0) << other.err;
    const Json next = line_json(watch.next_line());
    ASSERT_TRUE(next.is_object()) << "no line for the change";
    EXPECT_EQ(next["answering"], true);
    EXPECT_TRUE(c.sees(next[c.field])) << next.dump();

    // Nothing changed since: no line, however many looks.
    EXPECT_EQ(watch.next_line(700ms), "");
    watch.signal(c.stop_signal);
    EXPECT_EQ(watch.wait_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    BothKinds, Watch,
    testing::Values(WatchCase{"Switcher",
                              {"--matrix"},
                              {"matrix", "watch"},
                              {"matrix", "route", "3", "1,4"},
                              "routes",
                              [](const Json& routes) {
                                  return routes.size() == 8 &&
                                         routes[0] == Json{{"output", 1}, {"input", 3}} &&
                                         routes[3] == Json{{"output", 4}, {"input", 3}} &&
                                         routes[1] == Json{{"output", 2}, {"input", 2}};
                              },
                              SIGINT},
                    WatchCase{"Multiviewer",
                              {"--multiviewer"},
                              {"mv", "watch"},
                              {"mv", "layout", "4"},
                              "state",
                              [](const Json& state) { return state["layout_windows"] == 4; },
                              SIGTERM},
                    // Either kind: the search's answer says which, or --type with an address.
                    WatchCase{"EitherKindFoundBySearch",
                              {"--multiviewer", "--name", "MV1"},
                              {"watch", "--name", "MV1", "--lan", "--first"},
                              {"mv", "source", "2", "9"},
                              "state",
                              [](const Json& state) { return state["windows"][1]["source"] == 9; },
                              SIGINT,
                              true},
                    WatchCase{"EitherKindByType",
                              {"--matrix"},
                              {"watch", "--type", "0x82"},
                              {"matrix", "one-to-all", "6"},
                              "routes",
                              [](const Json& routes) {
                                  return routes.size() == 8 && routes[0]["input"] == 6 &&
                                         routes[7]["input"] == 6;
                              },
                              SIGTERM}),
    [](const auto& info) { return std::string(info.param.name); });

// On a serial line the watch asks the device who it is, and follows it as its
// kind.
TEST(WatchSerial, TellsTheKindFromTheLine) {
    Simulator sim({"--multiviewer", "--pty"});
    ASSERT_TRUE(sim.ready());
    Running watch(joined({"watch", "--interval", "200"}, sim.over_pty()));
    const Json first = line_json(watch.next_line(10s));
    ASSERT_TRUE(first.is_object());
    EXPECT_EQ(first["answering"], true);
    EXPECT_EQ(first["device"],
              (Json{{"link", "serial"}, {"port", sim.pty}, {"baud", 9600}, {"name", "MULTIVIEW"}}));
    EXPECT_EQ(first["state"]["kind"], "korvelin-multiviewer-state");
    watch.signal(SIGINT);
    EXPECT_EQ(watch.wait_exit(), 0);
    const auto log = sim.log(2);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0].description, "0xFF discovery");
    EXPECT_EQ(log[1].description.rfind("0x32", 0), 0u) << log[1].line;
}

// A device that stops answering: a line says so after two missed looks, and
// with --exit-on-silence the watch ends there with exit status 3.
TEST(WatchSilence, EndsWithStatus3WhenAsked) {
    auto sim =
        std::make_unique<Simulator>(std::vector<std::string>{"--matrix", "--udp", "127.0.0.1:0"});
    ASSERT_TRUE(sim->ready());
    Running watch(joined({"matrix", "watch", "--interval", "200", "--exit-on-silence", "--json"},
                         sim->over_udp()));
    const Json first = line_json(watch.next_line());
    ASSERT_TRUE(first.is_object());
    EXPECT_EQ(first["answering"], true);

    const auto gone = Clock::now();
    sim.reset();
    const Json silent = line_json(watch.next_line(10s));
    ASSERT_TRUE(silent.is_object());
    EXPECT_EQ(silent["answering"], false);
    EXPECT_FALSE(silent.contains("routes"));
    EXPECT_GE(Clock::now() - gone, 400ms) << "one missed look is no silence";
    // --json: the run's own object, on one line, closes the stream.
    const Json end = line_json(watch.next_line());
    ASSERT_TRUE(end.is_object());
    EXPECT_EQ(end["exit"], "no-reply");
    EXPECT_EQ(end["result"]["changes"], 2);
    EXPECT_EQ(watch.wait_exit(), 3);
}

}  // namespace
}  // namespace kv::cli_test
