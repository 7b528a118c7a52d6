#pragma once

#include <QHostAddress>
#include <QUdpSocket>
#include <cstdint>

namespace kv::test {

// A UDP port on 127.0.0.1 that was free a moment ago.
inline std::uint16_t free_udp_port() {
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

}  // namespace kv::test
