#pragma once

#include <QString>
#include <memory>
#include <string>

#include "app/main_state.h"
#include "ports/services.h"
#include "console_view.h"
#include "link/qt_udp_socket.h"
#include "ports/clock.h"
#include "traffic/traffic_printer.h"
#include "traffic/traffic_tap.h"

namespace kv::cli {

// Which link a command reaches its device over, as the options named it.
struct LinkChoice {
    std::string serial_path;  // empty: the network
    int baud = 9600;
};

// One run of the tool: the Qt transports wired into the services, and the
// shared record the core's operations work on, as the panel has them.
struct Session {
    Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    QtDatagramSocketFactory sockets;
    // Every datagram and serial byte passes the tap; it records only once
    // --verbose gives it a printer.
    traffic::Tap tap;
    traffic::TappedSocketFactory tapped_sockets{sockets, tap};
    std::unique_ptr<traffic::Printer> printer;
    QtNetworkInfo network;
    SteadyClock clock;
    ConsoleMessages messages;
    Services services;
    MainState state;
    LinkChoice link;
};

}  // namespace kv::cli
