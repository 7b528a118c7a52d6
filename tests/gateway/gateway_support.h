#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <QTcpServer>
#include <algorithm>
#include <chrono>
#include <limits>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "support/udp_ports.h"

// korvelin-gateway as a program, korvelin-sim as its devices and plain
// sockets as its clients, all on loopback.
namespace kv::gateway_test {

using cli_test::Child;
using cli_test::Json;
using cli_test::Logged;
using cli_test::Simulator;
using cli_test::TempFile;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A TCP port that was free a moment ago.
inline int free_tcp_port() {
    QTcpServer probe;
    probe.listen(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.serverPort();
}

// The routing texts the simulator logged, in order ("3V8.").
inline std::vector<std::string> routing_texts(const std::vector<Logged>& log) {
    std::vector<std::string> texts;
    for (const Logged& entry : log) {
        const std::string prefix = "route text \"";
        if (entry.description.rfind(prefix, 0) == 0) {
            const std::size_t end = entry.description.find('"', prefix.size());
            texts.push_back(entry.description.substr(prefix.size(), end - prefix.size()));
        }
    }
    return texts;
}

inline std::size_t count_described(const std::vector<Logged>& log, const std::string& start) {
    return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [&](const Logged& e) {
        return e.description.rfind(start, 0) == 0;
    }));
}

// The simulator's log once it holds one more request described as `start`
// than it did when called (bounded by `timeout`).
inline std::vector<Logged> next_logged(Simulator& sim, const std::string& start,
                                       std::chrono::milliseconds timeout = 5s) {
    // What already waits in its output is counted first (briefly read).
    std::vector<Logged> log = sim.log(std::numeric_limits<std::size_t>::max(), 20ms);
    const std::size_t before = count_described(log, start);
    const auto end = Clock::now() + timeout;
    while (count_described(log, start) <= before && Clock::now() < end) {
        log = sim.log(log.size() + 1,
                      std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()));
    }
    return log;
}

// The hex of every command a device received after the gateway's read-back
// at start, once there are `count` of them.
inline std::vector<std::string> commands_after_start(Simulator& sim, std::size_t count) {
    const auto log = sim.log(count + 1);
    std::vector<std::string> out;
    for (std::size_t i = 1; i < log.size(); ++i) {
        out.push_back(log[i].hex);
    }
    return out;
}

// The gateway running with a configuration file of the test's: its standard
// error (the log) on a pipe, and signals by its pid.
class Gateway {
public:
    explicit Gateway(const std::string& config_text, const std::string& leaf = "gateway.json")
        : config_(leaf, config_text), args_{"--config", config_.path} {
        start();
    }
    // The gateway with these arguments instead ("--demo").
    explicit Gateway(std::vector<std::string> args)
        : config_("unused.json", "{}"), args_(std::move(args)) {
        start();
    }
    ~Gateway() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (err_ >= 0) {
            close(err_);
        }
    }
    Gateway(const Gateway&) = delete;
    Gateway& operator=(const Gateway&) = delete;

    // Waits until its log holds `text`.
    bool wait_log(const std::string& text, std::chrono::milliseconds timeout = 5s) {
        return read_until([&] { return log_.find(text) != std::string::npos; }, timeout);
    }
    // How often its log holds `text` so far (reading what waits first).
    std::size_t log_count(const std::string& text) {
        read_until([] { return false; }, 1ms);
        std::size_t n = 0;
        for (std::size_t at = 0; (at = log_.find(text, at)) != std::string::npos;
             at += text.size()) {
            ++n;
        }
        return n;
    }
    const std::string& log() const { return log_; }
    void signal(int sig) { kill(pid_, sig); }
    // SIGTERM; the exit status, -1 when it did not end in time.
    int stop(int sig = SIGTERM) {
        signal(sig);
        return wait_exit();
    }
    int wait_exit(std::chrono::milliseconds timeout = 10s) {
        read_until([&] { return err_ < 0; }, timeout);
        if (err_ >= 0) {
            return -1;
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    template <typename Done>
    bool read_until(Done done, std::chrono::milliseconds timeout) {
        const auto end = Clock::now() + timeout;
        while (!done()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            if (left.count() <= 0 || err_ < 0) {
                return done();
            }
            pollfd p{err_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                continue;
            }
            char chunk[4096];
            const ssize_t n = read(err_, chunk, sizeof chunk);
            if (n <= 0) {
                close(err_);
                err_ = -1;
                continue;
            }
            log_.append(chunk, static_cast<std::size_t>(n));
        }
        return true;
    }

private:
    void start() {
        int err[2];
        if (pipe2(err, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        std::vector<std::string> args{KV_GATEWAY_PROGRAM};
        args.insert(args.end(), args_.begin(), args_.end());
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, KV_GATEWAY_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(err[1]);
        err_ = err[0];
    }

    TempFile config_;
    std::vector<std::string> args_;
    pid_t pid_ = -1;
    int err_ = -1;
    std::string log_;
};

// One router-protocol client on a plain socket, from a loopback address of
// its choice. What it receives is read as the protocol's paragraphs (a block,
// or ACK / NAK), each without its blank line.
class RouterClient {
public:
    explicit RouterClient(int port, const char* from = "127.0.0.1", int receive_buffer = 0) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receive_buffer > 0) {
            setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
        }
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~RouterClient() { close_now(); }
    RouterClient(const RouterClient&) = delete;
    RouterClient& operator=(const RouterClient&) = delete;

    bool connected() const { return connected_; }
    void close_now() {
        if (fd_ >= 0) {
            close(fd_);
            fd_ = -1;
        }
    }

    // Sends everything (blocking while the gateway's side is full).
    bool send(const std::string& text) {
        std::size_t sent = 0;
        while (sent < text.size()) {
            const ssize_t n = ::send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Reads until `done` holds, the gateway closes, or the time is up.
    template <typename Done>
    bool read_until(Done done, std::chrono::milliseconds timeout = 5s) {
        const auto end = Clock::now() + timeout;
        while (!done()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            if (left.count() <= 0 || closed_) {
                return done();
            }
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                continue;
            }
            char chunk[65536];
            const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) {
                closed_ = true;
                continue;
            }
            text.append(chunk, static_cast<std::size_t>(n));
        }
        return true;
    }

    // The paragraphs received so far.
    std::vector<std::string> paragraphs() const {
        std::vector<std::string> out;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find("\n\n", start)) != std::string::npos;
             start = end + 2) {
            out.push_back(text.substr(start, end - start));
        }
        return out;
    }
    // The next paragraph not taken yet; empty when none came in time.
    std::string next(std::chrono::milliseconds timeout = 5s) {
        read_until([&] { return paragraphs().size() > taken_; }, timeout);
        const auto all = paragraphs();
        return all.size() > taken_ ? all[taken_++] : std::string();
    }
    // Skips paragraphs until one that starts with `start`; empty when none.
    std::string next_starting(const std::string& start, std::chrono::milliseconds timeout = 5s) {
        const auto end = Clock::now() + timeout;
        while (Clock::now() < end) {
            const std::string p =
                next(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()));
            if (p.rfind(start, 0) == 0) {
                return p;
            }
        }
        return {};
    }
    // Takes everything received so far.
    void skip_all() { taken_ = paragraphs().size(); }
    // Whether the gateway closed the connection (reading what waits first).
    bool closed(std::chrono::milliseconds timeout = 5s) {
        read_until([&] { return closed_; }, timeout);
        return closed_;
    }

    std::string text;

private:
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
    std::size_t taken_ = 0;
};

}  // namespace kv::gateway_test
