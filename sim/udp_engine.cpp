#include "sim/udp_engine.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "protocol/commands.h"
#include "protocol/ipv4_text.h"
#include "sim/stream_splitter.h"
#include "sim/wire_frame.h"

namespace kv::sim {
namespace {

sockaddr_in socket_address(std::uint32_t address, std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address);
    a.sin_port = htons(port);
    return a;
}

// Reads errno, so it has to run straight after the failing call; start() builds the text before
// fail() closes the sockets, which could overwrite the value.
std::string errno_text(const char* what, std::uint32_t address, std::uint16_t port) {
    return std::string(what) + " " + format_ipv4(address) + ":" + std::to_string(port) + ": " +
           std::strerror(errno);
}

bool is_discovery(const Request& request) {
    return request.kind == RequestKind::frame && request.bytes.size() > wire::kCommandAt &&
           request.bytes[wire::kCommandAt] == command::kDiscovery;
}

}  // namespace

UdpEngine::UdpEngine(std::vector<Binding> bindings, std::uint16_t port, bool fan_out)
    : bindings_(std::move(bindings)), port_(port), fan_out_(fan_out) {}

// A std::thread destroyed while joinable ends the program, so the thread is joined here.
UdpEngine::~UdpEngine() {
    stop();
}

bool UdpEngine::start(std::string* error) {
    if (running()) {
        return true;
    }
    auto fail = [&](std::string text) {
        close_sockets();
        if (error)
            *error = std::move(text);
        return false;
    };
    if (!wake_.valid()) {
        return fail("cannot make a wake-up pipe");
    }
    for (const Binding& b : bindings_) {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0) {
            return fail(errno_text("socket for", b.address, port_));
        }
        sockets_.push_back(fd);
        const int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        // A hub answers a discovery with one datagram per device at once.
        const int buffer = 1 << 20;
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
        make_nonblocking(fd);
        const sockaddr_in a = socket_address(b.address, port_);
        if (bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
            return fail(errno_text("cannot bind", b.address, port_));
        }
        // After the first bind port_ holds the number the system chose, say 40001, and the
        // remaining bindings use it; a later start() asks for the same one again.
        if (port_ == 0) {
            sockaddr_in bound{};
            socklen_t size = sizeof bound;
            getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size);
            port_ = ntohs(bound.sin_port);
        }
    }
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
    return true;
}

void UdpEngine::stop() {
    if (thread_.joinable()) {
        // The flag is set before the wake-up, so the thread finds it when poll() returns; without
        // the pipe it could sleep on while no traffic comes.
        stopping_ = true;
        wake_.wake();
        thread_.join();
    }
    close_sockets();
    // Queued sends hold descriptor numbers, which the system may give to another file once they
    // are closed.
    sends_.clear();
}

void UdpEngine::close_sockets() {
    for (int fd : sockets_) {
        close(fd);
    }
    sockets_.clear();
}

void UdpEngine::run() {
    std::vector<pollfd> fds;
    fds.push_back({wake_.read_fd(), POLLIN, 0});
    for (int fd : sockets_) {
        fds.push_back({fd, POLLIN, 0});
    }
    while (!stopping_) {
        const int timeout = sends_.poll_timeout(std::chrono::steady_clock::now());
        const int ready = poll(fds.data(), fds.size(), timeout);
        if (ready < 0 && errno != EINTR) {
            break;
        }
        if (fds[0].revents) {
            wake_.drain();
        }
        // Slot 0 is the pipe, so slot i belongs to sockets_[i - 1].
        for (std::size_t i = 1; i < fds.size() && !stopping_; ++i) {
            if (fds[i].revents & POLLIN) {
                receive_on(i - 1);
            }
        }
        sends_.run_due(std::chrono::steady_clock::now());
    }
}

void UdpEngine::receive_on(std::size_t index) {
    static constexpr std::size_t kMaxDatagram = 65536;
    std::vector<std::uint8_t> buffer(kMaxDatagram);
    // Bounded, so one busy socket cannot starve the others or the sends.
    for (int taken = 0; taken < 64; ++taken) {
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t n = recvfrom(sockets_[index], buffer.data(), buffer.size(), 0,
                                   reinterpret_cast<sockaddr*>(&from), &size);
        // The socket is non-blocking, so this is also the usual way out when nothing is left to
        // read.
        if (n < 0) {
            return;
        }
        // A datagram is complete in itself: what it leaves unfinished is junk.
        StreamSplitter splitter;
        std::vector<Request> requests = splitter.feed(buffer.data(), static_cast<std::size_t>(n));
        for (Request& r : splitter.flush()) {
            requests.push_back(std::move(r));
        }
        for (const Request& request : requests) {
            answer(index, request, ntohl(from.sin_addr.s_addr), ntohs(from.sin_port));
        }
    }
}

void UdpEngine::answer(std::size_t index, const Request& request, std::uint32_t peer_address,
                       std::uint16_t peer_port) {
    const auto now = std::chrono::steady_clock::now();
    // With three bindings a discovery on socket 0 is answered from sockets 0, 1 and 2, but on
    // socket 1 from socket 1 alone.
    const bool everybody = fan_out_ && index == 0 && is_discovery(request);
    for (std::size_t k = 0; k < bindings_.size(); ++k) {
        if (k != index && !everybody) {
            continue;
        }
        for (Delivery& d : bindings_[k].device->respond(request, Link::network)) {
            const int fd = sockets_[k];
            const sockaddr_in to = socket_address(peer_address, peer_port);
            // The send may run after this call has returned, so the job owns its bytes and a copy
            // of the peer's address.
            sends_.add(now + std::chrono::milliseconds(d.at_ms),
                       [fd, to, bytes = std::move(d.bytes)] {
                           // Lost datagrams are what UDP does; the panel copes or times out.
                           sendto(fd, bytes.data(), bytes.size(), 0,
                                  reinterpret_cast<const sockaddr*>(&to), sizeof to);
                       });
        }
    }
    // Replies without a delay need not wait until the other sockets have been read.
    sends_.run_due(now);
}

}  // namespace kv::sim
