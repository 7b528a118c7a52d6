#pragma once

#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/device_search.h"
#include "console_messages.h"
#include "ports/clock.h"
#include "ports/services.h"
#include "session/device_discovery.h"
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

// How a search for devices runs (scan, and --name).
struct SearchChoice {
    int window_ms = kSearchWindowMs;  // --timeout: how long the search listens
    int retries = 0;                  // --retries: more searches when none found it
    bool strict = false;              // --strict: only replies whose frame holds
    bool lan = false;                 // --lan: multiviewers on the network too
    bool first = false;               // --first: --name stops at the first match
};

// What searches found, kept for a batch: a device named by --name is searched
// for once, however many commands name it. Keyed by where the search went and
// how it listened (search_key() in device_address).
struct SearchMemory {
    struct Listing {
        NetworkListing listing;
        bool complete = true;  // false: a --first search that stopped early
    };
    std::map<std::string, Listing> network;
    std::map<std::string, SerialDiscovery> serial;
    int searches = 0;  // search requests that went out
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
    SearchChoice search;
    // Set for the commands of a batch, which share what their searches found.
    SearchMemory* memory = nullptr;
};

}  // namespace kv::cli
