/*
 * Gives tests the far end of a simulated link: UdpClient for datagrams on the loopback network,
 * SerialEnd for a pty. Each owns one descriptor from construction to destruction. Reads wait with
 * poll against a steady-clock deadline and return whatever has come by then, so a short or empty
 * result is how a timeout shows.
 */
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/frame.h"
#include "sim_frames.h"

namespace kv::sim::test {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct Datagram {
    Bytes bytes;
    std::uint32_t from_address = 0;  // host order
    std::uint16_t from_port = 0;
};

// The panel's side of the network: a UDP socket on 127.0.0.1.
class UdpClient {
public:
    // The port stays zero in the bind, so the kernel picks a free one and several clients can
    // exist at once.
    UdpClient() {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        // Asks for 4 MiB, so that a burst of replies can queue up before receive is called; the
        // kernel may grant less.
        const int buffer = 4 << 20;
        setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    ~UdpClient() { close(fd_); }
    // A copy would close the same descriptor a second time.
    UdpClient(const UdpClient&) = delete;
    UdpClient& operator=(const UdpClient&) = delete;

    // Takes the address and port in host order. True means the whole datagram was handed to the
    // kernel, not that anybody received it.
    bool send_to(std::uint32_t address, std::uint16_t port, const Bytes& bytes) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(address);
        to.sin_port = htons(port);
        return sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to),
                      sizeof to) == static_cast<ssize_t>(bytes.size());
    }
    bool send_to(std::uint32_t address, std::uint16_t port, const std::string& text) const {
        return send_to(address, port, Bytes(text.begin(), text.end()));
    }

    // Datagrams until `count` have come or `timeout` has passed since the call.
    std::vector<Datagram> receive(std::size_t count, milliseconds timeout) const {
        std::vector<Datagram> out;
        const auto end = Clock::now() + timeout;
        while (out.size() < count) {
            const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now());
            // The cast drops fractions, so 0.6 ms left counts as 0 and ends the wait. A negative
            // value must not reach poll, which would then wait without limit.
            if (left.count() <= 0)
                break;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
                continue;
            // Larger than any UDP payload over IPv4, so no datagram is cut short.
            std::vector<std::uint8_t> buffer(65536);
            sockaddr_in from{};
            socklen_t size = sizeof from;
            // Poll can report a datagram that the kernel then discards; without MSG_DONTWAIT the
            // call could block past the deadline.
            const ssize_t n = recvfrom(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                       reinterpret_cast<sockaddr*>(&from), &size);
            // Zero is not an error here: an empty datagram is kept and counted.
            if (n < 0)
                continue;
            buffer.resize(static_cast<std::size_t>(n));
            out.push_back({std::move(buffer), ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)});
        }
        return out;
    }

private:
    int fd_ = -1;
};

inline constexpr std::uint32_t kLoopback = 0x7F000001u;

// The panel's side of a serial line: the pty's slave opened with plain POSIX I/O.
class SerialEnd {
public:
    // O_NOCTTY keeps the pty from becoming the controlling terminal of the test process. A failed
    // open leaves -1, which valid reports.
    explicit SerialEnd(const std::string& path) { fd_ = open(path.c_str(), O_RDWR | O_NOCTTY); }
    ~SerialEnd() {
        if (fd_ >= 0)
            close(fd_);
    }
    SerialEnd(const SerialEnd&) = delete;
    SerialEnd& operator=(const SerialEnd&) = delete;

    bool valid() const { return fd_ >= 0; }
    bool write_all(const Bytes& bytes) const {
        // A single write call; a partial write gives false although its first bytes are already on
        // the line.
        return ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    bool write_all(const std::string& text) const {
        return write_all(Bytes(text.begin(), text.end()));
    }

    // Reads until `count` bytes have come or `timeout` has passed since the call.
    Bytes read_bytes(std::size_t count, milliseconds timeout) const {
        Bytes out;
        const auto end = Clock::now() + timeout;
        while (out.size() < count) {
            const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now());
            if (left.count() <= 0)
                break;
            // Asks only for what is still missing: with 15 of 20 bytes in hand the limit is 5, and
            // later bytes stay queued for the next read.
            const Bytes piece = read_some(count - out.size(), left);
            out.insert(out.end(), piece.begin(), piece.end());
        }
        return out;
    }

    // One read of at most `limit` bytes, as soon as some have come.
    Bytes read_some(std::size_t limit, milliseconds timeout) const {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0)
            return {};
        Bytes buffer(limit);
        const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        // Errors and end of file look like a timeout to the caller: an empty result.
        buffer.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return buffer;
    }

private:
    int fd_ = -1;
};

}  // namespace kv::sim::test
