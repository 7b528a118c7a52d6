#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "ports/ipv4_endpoint.h"

namespace kv {

struct Datagram {
    std::vector<std::uint8_t> bytes;
    Ipv4Endpoint from;
};

// One UDP socket. Implementations: the Qt transport in link/, fakes in tests.
class DatagramSocket {
public:
    virtual ~DatagramSocket() = default;

    // Binds the local end without sharing the port with other sockets. Broadcast
    // sending is allowed only when asked for.
    virtual bool bind(Ipv4Endpoint local, bool allow_broadcast) = 0;

    // Sends one datagram; false when it did not leave whole.
    virtual bool send_to(const std::uint8_t* bytes, std::size_t count, Ipv4Endpoint to) = 0;

    // Sleeps in the operating system until a datagram is waiting or the timeout
    // passes; true when one is waiting. A zero timeout only looks.
    virtual bool wait_readable(std::chrono::milliseconds timeout) = 0;

    // Takes the next waiting datagram whole, whatever its size; none when nothing waits.
    virtual std::optional<Datagram> receive() = 0;
};

class DatagramSocketFactory {
public:
    virtual ~DatagramSocketFactory() = default;
    // None when the operating system refuses a new socket.
    virtual std::unique_ptr<DatagramSocket> create() = 0;
};

}  // namespace kv
