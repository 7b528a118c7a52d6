#include "matrix/route_read_back.h"

#include <array>
#include <vector>

#include "link/udp_link.h"
#include "matrix/matrix_rules.h"
#include "matrix/matrix_texts.h"
#include "matrix/route_reply.h"
#include "protocol/ipv4_text.h"
#include "support/trace.h"

namespace kv {
namespace {

using namespace route_read_back;

// A pause that lets the window paint first; short pauses get no turn otherwise.
void pause_with_a_turn(const Services& services, int ms) {
    if (services.while_waiting) {
        services.while_waiting();
    }
    pause_ms(services, ms);
}

bool may_send_to(const Services& services, const Ipv4Endpoint& peer) {
    const std::vector<std::uint32_t> broadcasts =
        services.network ? services.network->local_broadcast_addresses()
                         : std::vector<std::uint32_t>{};
    return is_unicast_destination(peer.address, broadcasts);
}

bool read_over_network(MainState& state, const Services& services) {
    const Bytes request = route_read_back_frame(state.m_eState);
    bool accepted = false;
    // A socket left open by someone else may still point at a broadcast address.
    if (open_device_socket(state, services) && may_send_to(services, state.m_device_addr)) {
        // Every datagram received overwrites m_device_addr with its sender; the
        // reply must come from where the request went.
        const Ipv4Endpoint destination = state.m_device_addr;
        if (state.m_udpSockfd->send_to(request.data(), request.size(), destination) &&
            services.clock != nullptr) {
            pause_ms(services, kSendPauseMs);
            const std::int64_t deadline =
                services.clock->now_ms() + kNetworkAttempts * kNetworkAttemptMs;
            while (!accepted) {
                const auto datagram = wait_datagram(state, services, deadline);
                if (!datagram) {
                    trace("readLen = %d \n", -1);
                    break;
                }
                trace("readLen = %d \n", static_cast<int>(datagram->bytes.size()));
                accepted = datagram->from == destination &&
                           apply_route_reply(state, datagram->bytes.data(), datagram->bytes.size());
            }
        }
    }
    close_udp_socket(state);
    return accepted;
}

bool read_over_serial(MainState& state, const Services& services) {
    SerialLink& link = state.m_comm;
    const Bytes request = route_read_back_frame(state.m_eState);
    // Whatever an earlier exchange left on the line must not pass for the reply.
    link.drain_port();
    link.write_bytes(request.data(), request.size());
    pause_ms(services, kSendPauseMs);
    for (int poll = 0; poll < kSerialPolls && link.is_open(); ++poll) {
        if (link.bytes_waiting() >= static_cast<long long>(route_reply::kLength)) {
            std::array<std::uint8_t, route_reply::kLength> reply{};
            const long long got = link.read_bytes(reply.data(), reply.size());
            // A reply counts only when it was read whole.
            return got == static_cast<long long>(reply.size()) &&
                   apply_route_reply(state, reply.data(), reply.size());
        }
        pause_with_a_turn(services, kSerialPollGapMs);
    }
    return false;
}

}  // namespace

int route_read_back_bound_ms(std::int32_t connection_mode) {
    if (connection_mode == kModeNetwork) {
        return kSendPauseMs + kNetworkAttempts * kNetworkAttemptMs;
    }
    if (connection_mode == kModeSerial) {
        return kSendPauseMs + kSerialPolls * kSerialPollGapMs;
    }
    return 0;
}

bool read_routes(MainState& state, const Services& services, MatrixView& view) {
    bool accepted = false;
    if (state.m_eState == kModeNetwork) {
        accepted = read_over_network(state, services);
    } else if (state.m_eState == kModeSerial) {
        if (!state.m_comm.is_open()) {
            return false;
        }
        accepted = read_over_serial(state, services);
    }
    trace("read matrix \n");
    refresh_status_images(state, view);
    return accepted;
}

}  // namespace kv
