#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/main_state.h"
#include "app/selected_session.h"
#include "transports/qt_serial_port.h"
#include "transports/qt_udp_socket.h"
#include "ports/clock.h"
#include "ports/services.h"
#include "session/device_session.h"
#include "session/links.h"

namespace kv::bench {

inline constexpr std::uint32_t kLoopback = 0x7F000001u;

class NoLocalBroadcasts final : public NetworkInfo {
public:
    std::vector<std::uint32_t> local_broadcast_addresses() override { return {}; }
};

class QuietMessages final : public OperatorMessages {
public:
    void error(const std::string& text, MessageButtons) override { last = text; }
    void notice(const std::string& text) override { last = text; }
    std::string last;
};

// The panel's services on the real Qt transports and the real clock, pointed at
// loopback ports.
struct Rig {
    Rig() {
        services.sockets = &sockets;
        services.network = &network;
        services.clock = &clock;
        services.messages = &messages;
        services.udp.broadcast_address = kLoopback;
        links.serial.port().set_port(std::make_unique<QtSerialPort>());
    }

    // The session of the device the list selects (one on no link's device
    // otherwise), made on first use.
    DeviceSession& session() { return page_session(state, sessions); }

    QtDatagramSocketFactory sockets;
    NoLocalBroadcasts network;
    SteadyClock clock;
    QuietMessages messages;
    Services services;
    Links links{services};
    DeviceSessions sessions{links};
    MainState state;
};

inline std::int64_t now_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// CPU time of the whole process, user and system.
inline std::int64_t process_cpu_us() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL + usage.ru_utime.tv_usec +
           usage.ru_stime.tv_usec;
}

// Sorts its own copy. An even count gives the upper of the two middle values: for 1, 2, 3, 4 the
// index is 4 / 2 = 2, which holds 3.
inline double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A UDP port on 127.0.0.1 that was free a moment ago.
inline std::uint16_t free_udp_port() {
    // Port 0 lets the system pick a number, which local_port then reports.
    QtDatagramSocket probe;
    probe.bind({kLoopback, 0}, false);
    return probe.local_port();
}

}  // namespace kv::bench
