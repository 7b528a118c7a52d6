/*
 * Picks one mode from the first argument and the exact argument count. Hashing a password and
 * checking a configuration print a result and exit; --config and --demo both end in run(), which
 * owns the event loop and the service. Signals reach that loop through a socket pair: the handler
 * writes a byte, a notifier reads it and quits the application, and run() then stops the service
 * in ordinary code.
 */
#include <sys/socket.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "demo_devices.h"
#include "gateway/gateway_config.h"
#include "gateway_log.h"
#include "gateway_service.h"
#include "support/trace.h"
#include "web/password_hash.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

const char* const kUsage =
    "Usage: korvelin-gateway --config FILE\n"
    "       korvelin-gateway --check-config FILE\n"
    "       korvelin-gateway --demo\n"
    "       korvelin-gateway --hash-password < PASSWORD\n"
    "       korvelin-gateway --help | --version\n"
    "\n"
    "Serves the plain-text router protocol (TCP) for the configured matrix switchers\n"
    "and TSL UMD 5.0 / 3.1 labels for the configured multiviewers, holding one\n"
    "session per device. Logs one line per event on standard error; ends on SIGTERM\n"
    "or SIGINT.\n"
    "\n"
    "  --config FILE        run with the JSON configuration FILE\n"
    "  --check-config FILE  print OK, or what is wrong with FILE (exit 0 or 1)\n"
    "  --demo               a simulated switcher and multiviewer on this machine, served\n"
    "                       on loopback: router protocol 9990, TSL 8900 (UDP, TCP) and\n"
    "                       8901 (3.1), the web panel at http://127.0.0.1:8080/\n"
    "  --hash-password      read a password on standard input and print the web\n"
    "                       panel's \"password_hash\" for it\n"
    "  --help               this text\n"
    "  --version            the version\n";

// The password is the first line of standard input: typed, or piped from a
// file, never on the command line where every user's process list shows it.
int hash_password() {
    std::string password;
    std::getline(std::cin, password);
    // getline() drops the newline but keeps the carriage return of a CRLF line, which would
    // otherwise become part of the hashed password.
    if (!password.empty() && password.back() == '\r') {
        password.pop_back();
    }
    if (password.empty()) {
        std::fputs("korvelin-gateway: no password on standard input\n", stderr);
        return kExitFailed;
    }
    std::printf("%s\n",
                kv::gateway::make_password_hash(QByteArray::fromStdString(password)).c_str());
    return kExitOk;
}

// At file scope because a signal handler is passed nothing but the signal number. The notifier
// reads from index 0, the handler writes to index 1.
int signal_pipe[2] = {-1, -1};

// Does nothing but write(), which POSIX allows in a handler; logging or quitting here could
// interrupt the same code midway and deadlock.
void on_signal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = write(signal_pipe[1], &byte, 1);
}

std::optional<std::string> read_file(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return "cannot read " + path;
    }
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return std::nullopt;
}

// Gives the configuration or the reason there is none; callers tell them apart by the type held.
// Parse problems get the path in front, while read_file() already names it.
std::variant<kv::gateway::GatewayConfig, std::string> load_config(const std::string& path) {
    std::string text;
    if (auto problem = read_file(path, text)) {
        return *problem;
    }
    auto read = kv::gateway::read_gateway_config(text);
    if (auto* problem = std::get_if<std::string>(&read)) {
        return path + ": " + *problem;
    }
    return read;
}

int run(std::variant<kv::gateway::GatewayConfig, std::string> loaded, int argc, char** argv) {
    if (auto* problem = std::get_if<std::string>(&loaded)) {
        kv::gateway::log_line(*problem);
        return kExitFailed;
    }
    // Created before the notifier and the service, whose timers and sockets need it, and so
    // destroyed after them.
    QCoreApplication app(argc, argv);
    // The core's traces are the panel's debugging aid; here they would only
    // fill the journal.
    kv::set_trace_sink([](std::string_view) {});
    // Must come before sigaction(): a signal handled earlier would write to descriptor -1 and be
    // lost.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signal_pipe) != 0) {
        kv::gateway::log_line("cannot watch for signals");
        return kExitFailed;
    }
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // A client gone mid-write must not end the service.
    std::signal(SIGPIPE, SIG_IGN);
    QSocketNotifier notifier(signal_pipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&app] {
        char byte = 0;
        // The byte has to be taken out, or the notifier would fire again on each turn of the loop.
        [[maybe_unused]] const auto got = read(signal_pipe[0], &byte, 1);
        kv::gateway::log_line("stopping (signal)");
        app.quit();
    });

    kv::gateway::GatewayService service(std::get<kv::gateway::GatewayConfig>(std::move(loaded)));
    if (auto problem = service.start()) {
        kv::gateway::log_line(*problem);
        return kExitFailed;
    }
    // Runs until quit(); stop() then writes the labels while the service still exists.
    app.exec();
    service.stop();
    kv::gateway::log_line("stopped");
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    if (argc == 2 && (first == "--help" || first == "-h")) {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    if (argc == 2 && first == "--version") {
        std::printf("korvelin-gateway %s\n", KV_VERSION);
        return kExitOk;
    }
    if (argc == 2 && first == "--hash-password") {
        return hash_password();
    }
    if (argc == 3 && first == "--check-config") {
        auto loaded = load_config(argv[2]);
        if (auto* problem = std::get_if<std::string>(&loaded)) {
            std::printf("%s\n", problem->c_str());
            return kExitFailed;
        }
        std::printf("OK\n");
        return kExitOk;
    }
    if (argc == 3 && first == "--config") {
        // A configuration that failed to load goes in too: run() logs the reason and returns 1.
        return run(load_config(argv[2]), argc, argv);
    }
    if (argc == 2 && first == "--demo") {
        // Declared here to outlive run(), so the simulated devices last as long as the service
        // that talks to them.
        kv::gateway::DemoDevices demo;
        auto config = demo.start();
        if (std::holds_alternative<kv::gateway::GatewayConfig>(config)) {
            kv::gateway::log_line(
                "demo: simulated devices; router protocol on 127.0.0.1:9990, TSL 5.0 on UDP and "
                "TCP 8900, TSL 3.1 on UDP 8901, the web panel at http://127.0.0.1:8080/");
        }
        return run(std::move(config), argc, argv);
    }
    // Reached by unknown options and wrong counts alike: --config without FILE has argc 2 and ends
    // here with exit code 2.
    std::fputs(kUsage, stderr);
    return kExitUsage;
}
