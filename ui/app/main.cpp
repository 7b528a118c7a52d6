#include <QApplication>
#include <cstdio>
#include <cstring>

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

int main(int argc, char** argv) {
    // Controls are placed in physical pixels from the screen's dpi, so Qt must
    // not scale them a second time.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    QApplication::setApplicationName("KORVELIN Matrix Control");
    QApplication::setApplicationVersion("1.0.2.0");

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
    // QApplication has already taken its own options out of argv.
    const bool demo_wanted = argc == 2 && std::strcmp(argv[1], "--demo") == 0;
    if (argc > 1 && !demo_wanted) {
        std::fprintf(stderr,
                     "usage: korvelin-panel [--demo]\n"
                     "  --demo  simulated devices on this machine instead of real ones\n");
        return 2;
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
