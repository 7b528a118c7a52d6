#pragma once

#include "session/serial_line.h"
#include "session/udp_port.h"

namespace kv {

struct Services;

// The machine's own ends of the links: the one UDP port every network device
// is reached through, and the serial line. Whoever drives devices (the window,
// the command line) owns one; every device session borrows it.
struct Links {
    explicit Links(const Services& services) : udp(services), serial(services) {}

    UdpPort udp;
    SerialLine serial;
};

}  // namespace kv
