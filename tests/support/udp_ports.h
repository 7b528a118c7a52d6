#pragma once

#include <QHostAddress>
#include <QUdpSocket>
#include <cstdint>
#include <random>

namespace kv::test {

// A UDP port that was free a moment ago, below the kernel's ephemeral range
// (32768 and up here): the panel binds its port afresh for every command, and a
// port from the ephemeral range could meanwhile be handed to any socket another
// test binds to port 0. Picked at random, so tests running side by side rarely
// try the same one, and probed on every address, as the panel binds it.
inline std::uint16_t free_udp_port() {
    static std::mt19937 pick{std::random_device{}()};
    std::uniform_int_distribution<int> range(20000, 32000);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const auto port = static_cast<std::uint16_t>(range(pick));
        QUdpSocket probe;
        if (probe.bind(QHostAddress(QHostAddress::AnyIPv4), port)) {
            return port;
        }
    }
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

}  // namespace kv::test
