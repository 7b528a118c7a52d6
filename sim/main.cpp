// korvelin-sim: simulated matrix switchers and multiviewers for the control panel.
#include <csignal>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "sim/cli.h"
#include "sim/simulator.h"

// Reads the options, builds the simulator, runs it until SIGINT or SIGTERM, then stops it. Exit
// code 2 means the options could not be parsed or built into a simulator, 1 that starting failed,
// and 0 a normal end or a help request.
int main(int argc, char** argv) {
    using namespace kv::sim;
    std::vector<std::string> args(argv + 1, argv + argc);
    Options options;
    std::string error;
    if (!parse_options(args, options, error)) {
        std::fprintf(stderr, "korvelin-sim: %s\nTry korvelin-sim --help\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(usage_text().c_str(), stdout);
        return 0;
    }

    // Block the stop signals before any thread exists, so every thread inherits
    // the mask and only sigwait() below sees them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    Simulator sim;
    if (!build_simulator(options, sim, error)) {
        std::fprintf(stderr, "korvelin-sim: %s\n", error.c_str());
        return 2;
    }
    // The listener goes in before start(), so that entries logged from the first request on are
    // printed.
    if (options.print_log) {
        sim.log()->set_listener([](const LogEntry& entry) {
            std::printf("%s\n", format_log_entry(entry).c_str());
            std::fflush(stdout);
        });
    }
    if (!sim.start(&error)) {
        std::fprintf(stderr, "korvelin-sim: %s\n", error.c_str());
        return 1;
    }
    for (const auto& device : sim.devices()) {
        std::printf("device: %s\n", device->label().c_str());
    }
    for (FrontEnd* front : sim.front_ends()) {
        std::printf("%s\n", front->where().c_str());
    }
    // On a pipe stdout is fully buffered, so without this flush a reader would not see the
    // addresses while the wait below lasts.
    std::fflush(stdout);

    int signal_number = 0;
    // A stop signal that came during start-up is still pending and ends this wait at once.
    sigwait(&stop_signals, &signal_number);
    sim.stop();
    std::printf("stopped\n");
    return 0;
}
