/*
 * Gives a test a UDP endpoint of its own: the constructor opens and binds the socket, send passes
 * one datagram to the kernel, and receive waits in poll before it reads one. Addresses and ports
 * are given in host byte order and converted by endpoint. The constructor does not throw when the
 * bind fails, so check bound() before using the object.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <utility>

#include "protocol/frame.h"

namespace kv::test {

// A plain POSIX socket for the far side, so the witness shares no code with
// the panel's transport.
class RawUdp {
public:
    explicit RawUdp(std::uint32_t address, std::uint16_t port)
        : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in local = endpoint(address, port);
        bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
    }
    ~RawUdp() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor twice.
    RawUdp(const RawUdp&) = delete;
    RawUdp& operator=(const RawUdp&) = delete;

    bool bound() const { return bound_; }
    void send(const Bytes& bytes, const sockaddr_in& to) const {
        ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                 sizeof to);
    }
    // The first datagram within the timeout, and who sent it.
    std::optional<std::pair<Bytes, sockaddr_in>> receive(int timeout_ms) const {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeout_ms) <= 0)
            return std::nullopt;
        // Room for 2048 bytes; the kernel drops the rest of a longer datagram.
        Bytes bytes(2048);
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const auto got = ::recvfrom(fd_, bytes.data(), bytes.size(), 0,
                                    reinterpret_cast<sockaddr*>(&from), &size);
        if (got < 0)
            return std::nullopt;
        // Cut to what came; an empty datagram gives empty Bytes, not nullopt.
        bytes.resize(static_cast<std::size_t>(got));
        return std::make_pair(bytes, from);
    }
    // For example, 0x7F000001 gives 127.0.0.1.
    static sockaddr_in endpoint(std::uint32_t address, std::uint16_t port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(address);
        a.sin_port = htons(port);
        return a;
    }

private:
    int fd_;
    bool bound_ = false;
};

}  // namespace kv::test
