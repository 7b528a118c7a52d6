#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "app/main_state.h"
#include "app/services.h"
#include "link/qt_serial_port.h"
#include "link/qt_udp_socket.h"
#include "matrix_support.h"
#include "ports/clock.h"
#include "sim/simulator.h"
#include "support/recorders.h"
#include "support/udp_ports.h"

namespace kv::test {

inline constexpr std::uint32_t kLoopback = 0x7F000001u;

// Faults by name.
inline sim::Faults flipped_byte(std::size_t at) {
    sim::Faults f;
    f.flip_byte = at;
    return f;
}
inline sim::Faults delayed(int ms) {
    sim::Faults f;
    f.delay_ms = ms;
    return f;
}
inline sim::Faults in_pieces(std::size_t size, int gap_ms) {
    sim::Faults f;
    f.chunk_size = size;
    f.chunk_gap_ms = gap_ms;
    return f;
}
inline sim::Faults silent() {
    sim::Faults f;
    f.no_reply = true;
    return f;
}

inline sim::MatrixDevice switcher_with(std::array<std::uint8_t, 8> routes) {
    sim::MatrixDevice device;
    device.routes = routes;
    return device;
}

inline std::string text_of(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The matrix operations wired to real loopback sockets and a real serial port,
// with the simulator as the switcher.
class MatrixLinkFixture {
public:
    MatrixLinkFixture() {
        services.sockets = &sockets;
        services.network = &network;
        services.clock = &clock;
        services.messages = &messages;
        services.udp.local_port = free_udp_port();
        services.udp.broadcast_address = kLoopback;
        state.m_comm.set_port(std::make_unique<QtSerialPort>());
    }

    // A switcher at 127.0.0.1, selected as after a network search.
    std::shared_ptr<sim::Device> switcher_on_network(sim::MatrixDevice device = {}) {
        auto d = simulator.add_matrix(device);
        auto& udp = simulator.add_udp(d, kLoopback, 0);
        std::string error;
        EXPECT_TRUE(simulator.start(&error)) << error;
        services.udp.device_port = udp.port();
        state.m_eState = kModeNetwork;
        state.m_device_list[0].set_address_text("127.0.0.1");
        state.m_device_list[0].device_type = 0x82;
        state.m_device_list[0].device_number = 1;
        state.m_device_index = 0;
        state.m_found_count = 1;
        return d;
    }

    // A switcher on a serial line whose port the panel has open.
    std::shared_ptr<sim::Device> switcher_on_line(sim::MatrixDevice device = {}) {
        auto d = simulator.add_matrix(device);
        auto& line = simulator.add_pty(d);
        std::string error;
        EXPECT_TRUE(simulator.start(&error)) << error;
        state.m_eState = kModeSerial;
        EXPECT_TRUE(state.m_comm.open_port(line.slave_path(), 115200));
        return d;
    }

    bool log_reaches(std::size_t count) {
        return simulator.log()->wait_for_size(count, std::chrono::seconds(5));
    }

    sim::Simulator simulator;
    QtDatagramSocketFactory sockets;
    class NoBroadcasts final : public NetworkInfo {
    public:
        std::vector<std::uint32_t> local_broadcast_addresses() override { return {}; }
    } network;
    SteadyClock clock;
    RecordingMessages messages;
    Services services;
    MainState state;
    RecordingMatrixView view;
};

}  // namespace kv::test
