#include "link/reply_ask.h"

#include <algorithm>
#include <array>

#include "session/serial_rx.h"
#include "link/udp_link.h"

namespace kv {
namespace {

// Reads at most this much per look, as every serial collector does.
constexpr std::size_t kSerialReadChunk = 256;

// Moves what the line holds into the accumulation buffer.
void collect_serial(MainState& state) {
    const long long waiting = state.m_comm.bytes_waiting();
    // Covers an idle line (0) and a closed port (-1) alike.
    if (waiting <= 0) {
        return;
    }
    std::array<std::uint8_t, kSerialReadChunk> chunk{};
    // One chunk per look: 600 waiting bytes take three looks, of 256, 256 and 88.
    const std::size_t want = std::min(static_cast<std::size_t>(waiting), chunk.size());
    const long long got = state.m_comm.read_bytes(chunk.data(), want);
    if (got > 0) {
        append_serial_rx(state.m_serial_rx_buffer, state.m_serial_rx_count, chunk.data(),
                         static_cast<std::size_t>(got));
    }
}

}  // namespace

AskOutcome ask_over_network(MainState& state, const Services& services, const DeviceRecord* device,
                            const Bytes& request, const NetworkAsk& ask,
                            const std::function<bool(const Datagram&)>& accept) {
    if (services.clock == nullptr) {
        return AskOutcome::NotSent;
    }
    const std::int64_t start = services.clock->now_ms();
    AskOutcome outcome = AskOutcome::NotSent;
    // The order matters: the peer is examined only after the socket is open. If any step fails,
    // the outcome stays NotSent.
    if (open_device_socket(state, services, device) && state.m_udpSockfd &&
        peer_is_one_device(state, services)) {
        // Every datagram received overwrites m_device_addr with its sender; the
        // reply must come from where the request went.
        const Ipv4Endpoint destination = state.m_device_addr;
        if (state.m_udpSockfd->send_to(request.data(), request.size(), destination)) {
            pause_ms(services, ask.pause_after_send_ms);
            // The deadline counts from start, so the pause uses up part of it: a bound of 1000
            // with a pause of 200 leaves at most 800 ms.
            const auto reply = wait_reply_from(state, services, destination.address,
                                               start + ask.bound_ms, ask.max_reply_bytes, accept);
            outcome = reply ? AskOutcome::Taken : AskOutcome::TimedOut;
        }
    }
    close_udp_socket(state);
    return outcome;
}

AskOutcome ask_over_serial(
    MainState& state, const Services& services, const Bytes& request, const SerialAsk& ask,
    const std::function<Judgement(const std::uint8_t*, std::size_t)>& judge) {
    SerialLink& link = state.m_comm;
    if (!link.is_open() || services.clock == nullptr) {
        return AskOutcome::NotSent;
    }
    const std::int64_t deadline = services.clock->now_ms() + ask.bound_ms;
    // Draining has to happen before the write; afterwards it could swallow the reply. Its time
    // counts against the deadline set above.
    link.drain_port();
    state.m_serial_rx_buffer = {};
    state.m_serial_rx_count = 0;
    if (link.write_bytes(request.data(), request.size()) !=
        static_cast<long long>(request.size())) {
        return AskOutcome::NotSent;
    }
    pause_ms(services, ask.pause_after_send_ms);
    for (;;) {
        collect_serial(state);
        // The judge runs before the time check, so even a bound of 0 gets one look, possibly with
        // zero bytes. Bytes that came during the last sleep are judged too.
        switch (judge(state.m_serial_rx_buffer.data(), state.m_serial_rx_count)) {
            case Judgement::Taken:
                return AskOutcome::Taken;
            case Judgement::Refused:
                return AskOutcome::Refused;
            case Judgement::KeepWaiting:
                break;
        }
        const std::int64_t left = deadline - services.clock->now_ms();
        if (left <= 0 || !link.is_open()) {
            return AskOutcome::TimedOut;
        }
        if (services.while_waiting) {
            services.while_waiting();
        }
        // Asleep in the operating system until bytes come or the gap passes.
        const int gap = static_cast<int>(std::min<std::int64_t>(left, ask.poll_gap_ms));
        // The gap never outlasts the deadline: 30 ms left with a 50 ms poll gap waits 30. If the
        // port closed meanwhile, the loop goes round once more, judges what was collected and ends
        // as TimedOut.
        if (!link.wait_readable(gap) && link.is_open()) {
            // Nothing came; a port that cannot wait must not make this spin.
            const std::int64_t after = deadline - services.clock->now_ms();
            // An unchanged remainder means the clock did not advance, so the wait returned at
            // once; the explicit pause lets time pass.
            if (after == left) {
                pause_ms(services, gap);
            }
        }
    }
}

}  // namespace kv
