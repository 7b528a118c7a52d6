/*
 * Keeps a single UDP socket in the shared state and runs both the device search and one-off
 * commands over it. An opener binds a local socket object and moves it into m_udpSockfd only once
 * the bind has succeeded, so a failed open leaves that member empty. m_device_addr goes with the
 * socket: openers set it as the destination, and DatagramWait overwrites it with the sender of
 * whatever it receives. A command is one open, send, pause and close, while waiting for replies
 * needs a socket that is already open.
 */
#include "link/udp_link.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "protocol/ipv4_text.h"
#include "support/trace.h"

namespace kv {
namespace {

// Long waits sleep in slices of this length so a window can repaint between them.
constexpr std::int64_t kWaitSliceMs = 50;

// Without a network service the list is empty, and an address is then judged without knowledge of
// the local networks' broadcast addresses.
std::vector<std::uint32_t> local_broadcasts(const Services& services) {
    return services.network ? services.network->local_broadcast_addresses()
                            : std::vector<std::uint32_t>{};
}

std::unique_ptr<DatagramSocket> create_socket(const Services& services) {
    return services.sockets ? services.sockets->create() : nullptr;
}

// The selected record's address, if a command may be sent to it.
std::optional<std::uint32_t> device_address(const DeviceRecord& record, const Services& services) {
    const auto octets = parse_ipv4_strict(record.address_text());
    if (!octets) {
        // The length is passed along with the pointer, so the trace does not depend on a
        // terminating zero.
        trace("device address \"%.*s\" is not an IPv4 address, nothing sent\n",
              static_cast<int>(record.address_text().size()), record.address_text().data());
        return std::nullopt;
    }
    const std::uint32_t address = ipv4_to_host_order(*octets);
    if (!is_unicast_destination(address, local_broadcasts(services))) {
        trace("device address %s is not a single device, nothing sent\n",
              format_ipv4(address).c_str());
        return std::nullopt;
    }
    return address;
}

}  // namespace

bool start_network(const Services& services) {
    if (services.sockets == nullptr) {
        if (services.messages) {
            services.messages->notice("WSAStartup failed with error\n");
        }
        return false;
    }
    return true;
}

bool open_broadcast_socket(MainState& state, const Services& services) {
    if (state.m_udpSockfd) {
        return true;
    }
    auto socket = create_socket(services);
    if (!socket) {
        return false;
    }
    state.m_device_addr = {services.udp.broadcast_address, services.udp.device_port};
    // Address 0 binds the port on every local interface, so replies are heard whichever adapter
    // they come in on.
    if (!socket->bind({0, services.udp.local_port}, /*allow_broadcast=*/true)) {
        trace("bind  socket fail \n");
        return false;
    }
    state.m_udpSockfd = std::move(socket);
    return true;
}

bool open_device_socket(MainState& state, const Services& services, const DeviceRecord* device) {
    if (state.m_udpSockfd) {
        trace("m_udpSockfd have on live \n");
        return true;
    }
    auto socket = create_socket(services);
    if (!socket) {
        return false;
    }
    // Cleared before the device is looked at, so a missing or refused device leaves address 0
    // behind and not the peer of an earlier command.
    state.m_device_addr = {};
    if (device == nullptr) {
        if (services.messages) {
            services.messages->error("Please choose a device", MessageButtons::Ok);
        }
        return false;
    }
    const auto address = device_address(*device, services);
    if (!address) {
        return false;
    }
    state.m_device_addr = {*address, services.udp.device_port};
    if (!socket->bind({0, services.udp.local_port}, /*allow_broadcast=*/false)) {
        return false;
    }
    state.m_udpSockfd = std::move(socket);
    return true;
}

bool open_device_socket(MainState& state, const Services& services) {
    return open_device_socket(state, services, selected_device(state));
}

bool send_to_device(MainState& state, const Services& services, const DeviceRecord* device,
                    const std::uint8_t* bytes, std::size_t count, int pause_ms) {
    // The result is not needed: success shows as an open socket, and the peer is tested separately
    // below.
    open_device_socket(state, services, device);
    bool sent = false;
    if (state.m_udpSockfd) {
        // The open returns early when a socket is already there and then leaves m_device_addr
        // alone, so the peer may still be the broadcast address of a search. Testing it here keeps
        // a command for one device from reaching all of them.
        if (peer_is_one_device(state, services)) {
            sent = state.m_udpSockfd->send_to(bytes, count, state.m_device_addr);
        } else {
            trace("peer %s is not a single device, nothing sent\n",
                  format_ipv4(state.m_device_addr.address).c_str());
        }
    }
    // The pause runs whether or not anything was sent, and while the socket is still open.
    if (services.clock) {
        services.clock->sleep_ms(pause_ms);
    }
    // This also closes a socket that was open before the call, so a caller that goes on listening
    // must open one again.
    close_udp_socket(state);
    return sent;
}

bool send_to_device(MainState& state, const Services& services, const std::uint8_t* bytes,
                    std::size_t count, int pause_ms) {
    return send_to_device(state, services, selected_device(state), bytes, count, pause_ms);
}

void close_udp_socket(MainState& state) {
    state.m_udpSockfd.reset();
}

bool peer_is_one_device(const MainState& state, const Services& services) {
    return is_unicast_destination(state.m_device_addr.address, local_broadcasts(services));
}

DatagramWait::DatagramWait(MainState& state, const Services& services, std::int64_t deadline_ms)
    : state_(state), services_(services), deadline_ms_(deadline_ms) {}

std::optional<Datagram> DatagramWait::next() {
    // Without a clock the deadline could not be measured, so the wait ends at once instead of
    // running for ever.
    if (services_.clock == nullptr) {
        return std::nullopt;
    }
    for (;;) {
        if (!state_.m_udpSockfd) {
            return std::nullopt;
        }
        const std::int64_t left = deadline_ms_ - services_.clock->now_ms();
        // A deadline of 1000 read at 1030 gives left = -30, still inside the 50 ms of grace; at
        // 1051 the wait is over. The grace period never sleeps, since the poll below waits 0 ms.
        // late_reads_ belongs to the object, so its limit covers all calls of next() together.
        if (left <= 0) {
            // Only what is already queued, and only a little of it.
            if (late_reads_ >= kLateReads || -left > kLateMs ||
                !state_.m_udpSockfd->wait_readable(std::chrono::milliseconds(0))) {
                return std::nullopt;
            }
            ++late_reads_;
            // A failed receive here ends the call with nothing, whereas before the deadline it
            // only leads to another turn of the loop.
            auto datagram = state_.m_udpSockfd->receive();
            if (datagram) {
                state_.m_device_addr = datagram->from;
            }
            return datagram;
        }
        // Queued datagrams are taken before the callback runs, so a burst is handed over without a
        // repaint between its parts.
        if (state_.m_udpSockfd->wait_readable(std::chrono::milliseconds(0))) {
            if (auto datagram = state_.m_udpSockfd->receive()) {
                state_.m_device_addr = datagram->from;
                return datagram;
            }
        }
        // The callback may take time or close the socket. That is why the socket is tested again
        // and the clock read again before sleeping.
        if (services_.while_waiting) {
            services_.while_waiting();
        }
        if (state_.m_udpSockfd) {
            const std::int64_t now_left = deadline_ms_ - services_.clock->now_ms();
            if (now_left > 0) {
                // With 400 ms left this sleeps at most 50, with 30 left at most 30. The result is
                // ignored because the next turn polls the socket anyway.
                state_.m_udpSockfd->wait_readable(
                    std::chrono::milliseconds(std::min(now_left, kWaitSliceMs)));
            }
        }
    }
}

std::optional<Datagram> wait_reply_from(MainState& state, const Services& services,
                                        std::uint32_t address, std::int64_t deadline_ms,
                                        std::size_t max_bytes,
                                        const std::function<bool(const Datagram&)>& accept) {
    DatagramWait wait(state, services, deadline_ms);
    // One DatagramWait serves the whole loop, so dropped datagrams neither extend the deadline nor
    // renew the late reads. Each one still moves m_device_addr to its sender; only after a success
    // is that address sure to be the one asked for. `accept` sees just the datagrams that pass the
    // address and size tests.
    while (auto datagram = wait.next()) {
        // A datagram longer than the receive buffer is no reply, whoever sent it.
        if (datagram->from.address == address && datagram->bytes.size() <= max_bytes &&
            accept(*datagram)) {
            return datagram;
        }
    }
    return std::nullopt;
}

}  // namespace kv
