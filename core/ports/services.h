#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ports/clock.h"
#include "ports/datagram_socket.h"
#include "ports/network_info.h"
#include "ports/operator_messages.h"

namespace kv::traffic {
class Tap;
}

namespace kv {

class TakeEvents;

// Where the network link sends and listens. The protocol's values by default;
// tests point them at loopback ports.
struct UdpSettings {
    std::uint16_t local_port = 7000;
    std::uint16_t device_port = 7000;
    std::uint32_t broadcast_address = 0xFFFFFFFFu;  // host byte order
};

// The outside world as the operations see it. The application hands in the Qt
// transports and message boxes; tests hand in loopback sockets and recorders.
struct Services {
    DatagramSocketFactory* sockets = nullptr;
    NetworkInfo* network = nullptr;
    Clock* clock = nullptr;
    OperatorMessages* messages = nullptr;
    UdpSettings udp;
    // Called between slices of a long wait, so a window can repaint and show
    // progress while the operation holds the operator's input.
    std::function<void()> while_waiting;
    // Serial lines the system does not list (a simulator's pseudo-terminal),
    // offered beside the system's ports.
    std::vector<std::string> extra_serial_ports;
    // Where the transports show their bytes to the traffic log; none when they
    // were not wrapped for it.
    traffic::Tap* traffic = nullptr;
    // Told about verified takes that went wrong; none: nobody listens.
    TakeEvents* take_events = nullptr;
    // Where the panel remembers the operator's settings between runs; empty:
    // nothing is remembered (tests).
    std::string settings_path;
};

}  // namespace kv

namespace kv {

// Sleeps for `ms`, in slices, giving the window its turns between them.
void pause_ms(const Services& services, int ms);

}  // namespace kv
