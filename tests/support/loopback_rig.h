#pragma once

#include <gtest/gtest.h>

#include <QTest>

#include <chrono>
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
#include "sim/pty_front_end.h"
#include "sim/simulator.h"
#include "support/recorders.h"
#include "support/udp_ports.h"

namespace kv::test {

inline constexpr std::uint32_t kLoopback = 0x7F000001u;  // 127.0.0.1

class NoLocalBroadcasts final : public NetworkInfo {
public:
    std::vector<std::uint32_t> local_broadcast_addresses() override { return {}; }
};

// The panel's services on real loopback sockets and a real serial port, a
// recorder for the operator's messages, and the simulator as the device.
class LoopbackRig {
public:
    LoopbackRig() {
        services.sockets = &sockets;
        services.network = &network;
        services.clock = &clock;
        services.messages = &messages;
        services.udp.local_port = free_udp_port();
        services.udp.broadcast_address = kLoopback;
        links.serial.port().set_port(std::make_unique<QtSerialPort>());
    }

    // A device answering on 127.0.0.1 at a port of its own; the panel's device
    // port points at it.
    std::shared_ptr<sim::Device> device_on_loopback(sim::DeviceState device) {
        auto d = simulator.add_device(std::move(device));
        auto& udp = simulator.add_udp(d, kLoopback, 0);
        start_simulator();
        services.udp.device_port = udp.port();
        return d;
    }

    // Record 0 as a network search fills it for a device at 127.0.0.1.
    void list_on_loopback(std::uint8_t type, std::uint8_t number, bool selected) {
        state.m_eState = kModeNetwork;
        state.m_device_list_source = DeviceListSource::Network;
        state.m_device_list[0].set_address_text("127.0.0.1");
        state.m_device_list[0].device_type = type;
        state.m_device_list[0].device_number = number;
        state.m_found_count = 1;
        state.m_device_index = static_cast<std::int8_t>(selected ? 0 : -1);
    }

    // A device on the far end of a pseudo-terminal, in serial mode; the panel
    // opens the near end when asked.
    std::shared_ptr<sim::Device> device_on_line(sim::DeviceState device, bool open_port = true) {
        auto d = simulator.add_device(std::move(device));
        line = &simulator.add_pty(d);
        start_simulator();
        state.m_eState = kModeSerial;
        if (open_port) {
            EXPECT_TRUE(links.serial.port().open_port(line->slave_path(), 115200));
        }
        return d;
    }

    // The session of the device the list selects (one on no link's device
    // otherwise), made on first use.
    DeviceSession& session() { return page_session(state, sessions); }

    // The window's events run meanwhile: a request a page sends on its next
    // turn goes out during the wait.
    bool log_reaches(std::size_t count) {
        return QTest::qWaitFor([&] { return simulator.log()->size() >= count; }, 5000);
    }

    // What the device received as request `index`, as text.
    std::string received(std::size_t index) {
        const auto bytes = simulator.log()->entries().at(index).bytes;
        return std::string(bytes.begin(), bytes.end());
    }

    sim::Simulator simulator;
    QtDatagramSocketFactory sockets;
    NoLocalBroadcasts network;
    SteadyClock clock;
    RecordingMessages messages;
    Services services;
    Links links{services};
    DeviceSessions sessions{links};
    MainState state;
    sim::PtyFrontEnd* line = nullptr;

private:
    void start_simulator() {
        std::string error;
        EXPECT_TRUE(simulator.start(&error)) << error;
    }
};

}  // namespace kv::test
