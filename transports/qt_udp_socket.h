#pragma once

#include <QUdpSocket>
#include <memory>

#include "ports/datagram_socket.h"
#include "ports/network_info.h"

namespace kv {

// A UDP socket on Qt Network. Works without an event loop: waits sleep in the
// operating system through QUdpSocket::waitForReadyRead.
class QtDatagramSocket final : public DatagramSocket {
public:
    QtDatagramSocket();

    bool bind(Ipv4Endpoint local, bool allow_broadcast) override;
    bool send_to(const std::uint8_t* bytes, std::size_t count, Ipv4Endpoint to) override;
    bool wait_readable(std::chrono::milliseconds timeout) override;
    std::optional<Datagram> receive() override;

    // The port the socket is bound to (useful when bound to port 0).
    std::uint16_t local_port() const;
    // Whether the operating system lets this socket send broadcasts.
    bool broadcast_enabled() const;
    // Bytes the operating system keeps for datagrams not yet read.
    int receive_buffer_bytes() const;

private:
    std::unique_ptr<QUdpSocket> socket_;
};

class QtDatagramSocketFactory final : public DatagramSocketFactory {
public:
    std::unique_ptr<DatagramSocket> create() override;
};

// Broadcast addresses of the machine's IPv4 interfaces, from QNetworkInterface.
class QtNetworkInfo final : public NetworkInfo {
public:
    std::vector<std::uint32_t> local_broadcast_addresses() override;
};

}  // namespace kv
