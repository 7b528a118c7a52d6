// korvelin-cli: find devices from the command line.
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console_view.h"
#include "link/qt_serial_port.h"
#include "link/qt_udp_socket.h"
#include "protocol/ipv4_text.h"
#include "support/trace.h"

namespace {

void usage() {
    std::printf(
        "usage: korvelin-cli scan [options]\n"
        "  Finds devices as the panel's \"scan\" does and prints one list entry per line,\n"
        "  then the status line.\n"
        "options:\n"
        "  --serial PATH       search on a serial port instead of the network\n"
        "  --baud N            serial baud rate (default 9600)\n"
        "  --local-port N      local UDP port (default 7000)\n"
        "  --device-port N     devices' UDP port (default 7000)\n"
        "  --broadcast A.B.C.D discovery address (default 255.255.255.255)\n"
        "  --quiet             no trace lines\n");
}

bool read_port(const char* text, std::uint16_t& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 0 || v > 65535) {
        return false;
    }
    out = static_cast<std::uint16_t>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2 || std::strcmp(argv[1], "scan") != 0) {
        usage();
        return argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)
                   ? 0
                   : 2;
    }

    kv::QtDatagramSocketFactory sockets;
    kv::QtNetworkInfo network;
    kv::SteadyClock clock;
    kv::cli::ConsoleMessages messages;
    kv::Services services{&sockets, &network, &clock, &messages, {}, {}, {}};
    kv::MainState state;
    std::string serial_path;
    int baud = 9600;

    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = value != nullptr;
        if (option == "--quiet") {
            kv::set_trace_sink([](std::string_view) {});
            continue;
        } else if (option == "--serial" && ok) {
            serial_path = value;
        } else if (option == "--baud" && ok) {
            baud = std::atoi(value);
        } else if (option == "--local-port" && ok) {
            ok = read_port(value, services.udp.local_port);
        } else if (option == "--device-port" && ok) {
            ok = read_port(value, services.udp.device_port);
        } else if (option == "--broadcast" && ok) {
            const auto octets = kv::parse_ipv4_strict(value);
            ok = octets.has_value();
            if (ok)
                services.udp.broadcast_address = kv::ipv4_to_host_order(*octets);
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "korvelin-cli: bad option %s\n", option.c_str());
            usage();
            return 2;
        }
        ++i;
    }

    kv::cli::ConsoleView view;
    if (!serial_path.empty()) {
        state.m_eState = kv::kModeSerial;
        state.m_comm.set_port(std::make_unique<kv::QtSerialPort>());
        if (!state.m_comm.open_port(serial_path, baud)) {
            std::fprintf(stderr, "korvelin-cli: cannot open %s\n", serial_path.c_str());
            return 1;
        }
    }
    kv::on_scan(state, services, view);
    for (const std::string& entry : view.entries) {
        std::printf("%s\n", entry.c_str());
    }
    std::printf("%s\n", view.status.c_str());
    return state.m_found_count > 0 ? 0 : 1;
}
