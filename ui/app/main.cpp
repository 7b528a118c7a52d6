#include <QApplication>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "app/demo_devices.h"
#include "app/demo_notice.h"
#include "app/main_state.h"
#include "app/main_window.h"
#include "app/message_boxes.h"
#include "health/panel_settings.h"
#include "transports/qt_serial_port.h"
#include "transports/qt_udp_socket.h"
#include "ports/clock.h"
#include "ports/services.h"
#include "session/device_session.h"
#include "traffic/traffic_tap.h"

#ifndef KV_VERSION
#define KV_VERSION "1.0.2.0"
#endif

namespace {

constexpr const char* kUsage =
    "Usage: korvelin-panel [--demo] [Qt options]\n"
    "\n"
    "The control panel for KORVELIN 8 x 8 matrix switchers and 16-window multiviewers,\n"
    "reached over the LAN (UDP port 7000) or a serial port. It needs a display.\n"
    "\n"
    "Options:\n"
    "  --demo         simulated devices on this machine instead of real ones\n"
    "  -h, --help     this text\n"
    "  -v, --version  the panel's version\n"
    "\n"
    "Qt's own options (-platform NAME, -style NAME, -reverse, ...) work as in every Qt\n"
    "program. Scripts use korvelin-cli instead; see korvelin-panel(1) and korvelin-cli(1).\n"
    "Exit status: 0 done, 1 the simulated devices could not start, 2 bad arguments.\n";

// What QApplication takes out of argv (written -name or --name), so that a
// mistake can be told apart from them before there is any display to ask.
constexpr std::string_view kQtOptionsWithValue[] = {"platform",
                                                    "platformpluginpath",
                                                    "platformtheme",
                                                    "plugin",
                                                    "qwindowgeometry",
                                                    "qwindowicon",
                                                    "qwindowtitle",
                                                    "session",
                                                    "display",
                                                    "geometry",
                                                    "title",
                                                    "icon",
                                                    "name",
                                                    "style",
                                                    "stylesheet",
                                                    "visual"};
constexpr std::string_view kQtFlags[] = {"reverse", "widgetcount", "sync",  "nograb",
                                         "dograb",  "testability", "qdevel"};
// Written only as -name=value.
constexpr std::string_view kQtEqualsOptions[] = {"style", "stylesheet", "qmljsdebugger", "session"};

template <std::size_t N>
bool among(const std::string_view (&names)[N], std::string_view name) {
    for (std::string_view n : names) {
        if (n == name) {
            return true;
        }
    }
    return false;
}

enum class Start { Run, Help, Version, Bad };

struct Arguments {
    Start start = Start::Run;
    bool demo = false;
    std::string problem;
};

// Read by hand, before QApplication exists: a GUI application aborts in the
// platform plugin when there is no display, and --help, --version and a
// mistake must answer anywhere.
Arguments read_arguments(int argc, char** argv) {
    Arguments a;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            a.start = Start::Help;
            return a;
        }
        if (arg == "--version" || arg == "-v") {
            a.start = Start::Version;
            return a;
        }
        if (arg == "--demo") {
            a.demo = true;
            continue;
        }
        std::string_view name = arg;
        if (name.size() > 1 && name[0] == '-') {
            name.remove_prefix(name.size() > 2 && name[1] == '-' ? 2 : 1);
            const std::size_t eq = name.find('=');
            if (eq != std::string_view::npos && among(kQtEqualsOptions, name.substr(0, eq))) {
                continue;
            }
            if (among(kQtOptionsWithValue, name)) {
                ++i;  // its value, as Qt reads it
                continue;
            }
            if (among(kQtFlags, name)) {
                continue;
            }
            if (a.problem.empty()) {
                a.problem = "unknown option " + std::string(arg);
            }
        } else if (a.problem.empty()) {
            a.problem = "unexpected argument \"" + std::string(arg) + "\"";
        }
        a.start = Start::Bad;
    }
    return a;
}

int bad_arguments(const std::string& problem) {
    std::fprintf(stderr, "korvelin-panel: %s\n\n%s", problem.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const Arguments arguments = read_arguments(argc, argv);
    switch (arguments.start) {
        case Start::Help:
            std::fputs(kUsage, stdout);
            return 0;
        case Start::Version:
            std::printf("korvelin-panel %s\n", KV_VERSION);
            return 0;
        case Start::Bad:
            return bad_arguments(arguments.problem);
        case Start::Run:
            break;
    }

    // Controls are placed in physical pixels from the screen's dpi, so Qt must
    // not scale them a second time.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    QApplication::setApplicationName("KORVELIN Matrix Control");
    QApplication::setApplicationVersion(KV_VERSION);

    kv::QtDatagramSocketFactory qt_sockets;
    // The transports pass their bytes by the traffic log's tap, which costs
    // nothing while the log is closed.
    kv::traffic::Tap traffic;
    kv::traffic::TappedSocketFactory sockets(qt_sockets, traffic);
    kv::QtNetworkInfo network;
    kv::SteadyClock clock;
    kv::ui::MessageBoxMessages messages;
    kv::Services services;
    services.sockets = &sockets;
    services.network = &network;
    services.clock = &clock;
    services.messages = &messages;
    services.traffic = &traffic;
    // The operator's additions (verified takes, multiviewers in the LAN search,
    // the watch's interval) are remembered between runs.
    services.settings_path = kv::ui::default_settings_path();

    // --demo: simulated devices on this machine, for trying the panel without hardware.
    kv::ui::DemoDevices demo;
    // QApplication has taken its own options out of argv: what is left is the
    // panel's, unless an option of another platform's plugin was not taken here.
    const bool demo_wanted = arguments.demo;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--demo") != 0) {
            return bad_arguments("option " + std::string(argv[i]) + " is not taken here");
        }
    }
    if (demo_wanted) {
        std::string error;
        if (!demo.start(services, &error)) {
            std::fprintf(stderr, "simulated devices could not start: %s\n", error.c_str());
            return 1;
        }
        std::printf(
            "Simulated devices: four matrix switchers on the LAN (press SCANNING), and a\n"
            "multiviewer on serial line %s (SETTING > Serial Port > CONNECT, then SCANNING).\n"
            "The multiviewer also answers at 127.0.0.5 port %u; a LAN search lists it once the\n"
            "window menu's \"List multiviewers in the LAN search\" is on.\n",
            demo.serial_line().c_str(), static_cast<unsigned>(demo.device_port()));
        std::fflush(stdout);
    }

    kv::MainState state;
    kv::Links links(services);
    links.serial.port().set_port(std::make_unique<kv::traffic::TappedSerialPort>(
        std::make_unique<kv::QtSerialPort>(), traffic));
    kv::DeviceSessions sessions(links);

    {
        kv::ui::CVENTALISDlg window(state, services, sessions);
        if (demo_wanted) {
            kv::ui::add_demo_notice(window);
        }
        window.show();
        window.exec();
    }
    return 0;
}
