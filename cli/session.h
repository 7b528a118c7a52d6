#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "console_messages.h"
#include "ports/clock.h"
#include "ports/services.h"
#include "session/device_session.h"
#include "session/links.h"
#include "traffic/traffic_printer.h"
#include "traffic/traffic_tap.h"
#include "transports/qt_udp_socket.h"

namespace kv::cli {

// Which link a command reaches its device over, as the options named it.
struct LinkChoice {
    std::string serial_path;  // empty: the network
    int baud = 9600;
};

// One run of the tool: the Qt transports wired into the services, the links
// and the session of the one device a command drives.
struct Session {
    Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The addressed device's session; address_device() must have chosen it.
    DeviceSession& device() { return sessions.of(*target); }
    bool on_serial() const { return !link.serial_path.empty(); }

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
    Links links{services};
    DeviceSessions sessions{links};
    LinkChoice link;
    // The device the options named, once addressed.
    std::optional<DeviceTarget> target;
    // What the device on the serial line said of itself, when it was searched for.
    std::string serial_name;
    std::uint8_t serial_type = 0;
};

}  // namespace kv::cli
