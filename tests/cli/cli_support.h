#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

extern char** environ;

// The real programs: korvelin-cli as a script would run it, against
// korvelin-sim as the device, over loopback UDP and a pseudo-terminal.
namespace kv::cli_test {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using Json = nlohmann::json;

// A child with its standard output (and, when asked, standard error) on pipes.
class Child {
public:
    Child(const char* program, std::vector<std::string> args) {
        int out[2];
        int err[2];
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, program, &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) {
            close(out_);
        }
        if (err_ >= 0) {
            close(err_);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }

    // Reads both pipes until `done` says so, the pipes close or the time is up.
    template <typename Done>
    bool read_until(Done done, std::chrono::milliseconds timeout) {
        const auto end = Clock::now() + timeout;
        while (!done()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            if (left.count() <= 0 || (out_ < 0 && err_ < 0)) {
                return done();
            }
            pollfd p[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
            if (poll(p, 2, static_cast<int>(left.count())) <= 0) {
                continue;
            }
            drain(p[0], out_, out_text);
            drain(p[1], err_, err_text);
        }
        return true;
    }

    // The exit status once the child ended and closed its output; -1 if it did
    // not end within the timeout (it is then killed).
    int wait_exit(std::chrono::milliseconds timeout = 20s) {
        read_until([this] { return out_ < 0 && err_ < 0; }, timeout);
        if (out_ >= 0 || err_ >= 0) {
            return -1;
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string out_text;
    std::string err_text;

private:
    static void drain(const pollfd& p, int& fd, std::string& into) {
        if (fd < 0 || (p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            return;
        }
        char chunk[4096];
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0) {
            close(fd);
            fd = -1;
            return;
        }
        into.append(chunk, static_cast<std::size_t>(n));
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
};

// One finished run of korvelin-cli.
struct CliRun {
    int exit_code = -1;
    std::string out;
    std::string err;

    Json json() const { return Json::parse(out, nullptr, /*allow_exceptions=*/false); }
};

inline CliRun run_cli(std::vector<std::string> args) {
    Child child(KV_CLI_PROGRAM, std::move(args));
    CliRun run;
    if (!child.started()) {
        return run;
    }
    run.exit_code = child.wait_exit();
    run.out = child.out_text;
    run.err = child.err_text;
    return run;
}

// One request as the simulator logged it: "#3 udp MULTIVIEW 0xA1/1 | A5 6C ... |
// 0x33 set layout: 4 windows | ...".
struct Logged {
    std::string link;  // "udp" or "serial"
    std::string hex;
    std::string description;
    std::string line;
};

// korvelin-sim running with --log; its front ends and every request it got.
class Simulator {
public:
    explicit Simulator(std::vector<std::string> args) {
        args.push_back("--log");
        child_ = std::make_unique<Child>(KV_SIM_PROGRAM, args);
        // "device: ...", then one line per front end, then the log.
        const std::size_t fronts = count_fronts(args);
        child_->read_until([&] { return lines().size() >= 1 + fronts; }, 5s);
        for (const std::string& l : lines()) {
            if (l.rfind("udp: ", 0) == 0) {
                udp_port = l.substr(l.rfind(':') + 1);
            } else if (l.rfind("pty: ", 0) == 0) {
                pty = l.substr(5);
            }
        }
        header_lines_ = 1 + fronts;
    }

    bool ready() const { return !udp_port.empty() || !pty.empty(); }

    // The log so far, waiting until it holds at least `count` requests.
    std::vector<Logged> log(std::size_t count = 0, std::chrono::milliseconds timeout = 5s) {
        child_->read_until([&] { return logged().size() >= count; }, timeout);
        return logged();
    }

    // Where the tool finds the device.
    std::vector<std::string> over_udp() const {
        return {"--ip", "127.0.0.1", "--device-port", udp_port, "--local-port", "0"};
    }
    std::vector<std::string> over_pty() const { return {"--serial", pty}; }

    std::string udp_port;
    std::string pty;

private:
    static std::size_t count_fronts(const std::vector<std::string>& args) {
        std::size_t n = 0;
        for (const std::string& a : args) {
            n += a == "--udp" || a == "--pty" ? 1 : 0;
        }
        return n;
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::size_t start = 0;
        const std::string& text = child_->out_text;
        for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
            out.push_back(text.substr(start, nl - start));
        }
        return out;
    }
    std::vector<Logged> logged() const {
        std::vector<Logged> out;
        const auto all = lines();
        for (std::size_t i = header_lines_; i < all.size(); ++i) {
            const std::string& l = all[i];
            const std::size_t a = l.find(" | ");
            const std::size_t b = a == std::string::npos ? a : l.find(" | ", a + 3);
            const std::size_t c = b == std::string::npos ? b : l.find(" | ", b + 3);
            if (l.empty() || l[0] != '#' || b == std::string::npos) {
                continue;
            }
            Logged entry;
            const std::size_t space = l.find(' ');
            entry.link = l.substr(space + 1, l.find(' ', space + 1) - space - 1);
            entry.hex = l.substr(a + 3, b - a - 3);
            entry.description = l.substr(b + 3, c == std::string::npos ? c : c - b - 3);
            entry.line = l;
            out.push_back(entry);
        }
        return out;
    }

    std::unique_ptr<Child> child_;
    std::size_t header_lines_ = 0;
};

inline std::vector<std::string> joined(std::vector<std::string> a,
                                       const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A file under the test's temporary folder, removed with the object.
class TempFile {
public:
    explicit TempFile(const std::string& leaf, const std::string& text = "")
        : path(testing::TempDir() + "kv-cli-" + std::to_string(getpid()) + "-" + leaf) {
        if (!text.empty()) {
            std::ofstream(path) << text;
        }
    }
    ~TempFile() { std::remove(path.c_str()); }
    std::string read() const {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string path;
};

}  // namespace kv::cli_test
