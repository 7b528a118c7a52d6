#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "app/main_state.h"
#include "ports/services.h"
#include "ports/datagram_socket.h"
#include "protocol/frame.h"

namespace kv {

// How an ask ended.
enum class AskOutcome {
    NotSent,   // the request never went out (no device, no socket, port closed)
    Taken,     // a reply was accepted
    Refused,   // the judge turned down what came and the ask ended there
    TimedOut,  // the bound passed without a reply
};

// Asking over the network: the request goes to the device's address; replies
// are taken only from that address (from any port: a unit may answer from
// another one) and only when they fit the receive buffer.
struct NetworkAsk {
    int pause_after_send_ms = 0;  // before the first look for a reply
    int bound_ms = 0;             // counted from just before the request leaves
    std::size_t max_reply_bytes = 0;
};

// Opens a socket to `device`, sends the request, waits for a datagram `accept`
// takes, closes the socket whatever happened.
AskOutcome ask_over_network(MainState& state, const Services& services, const DeviceRecord* device,
                            const Bytes& request, const NetworkAsk& ask,
                            const std::function<bool(const Datagram&)>& accept);

// What a serial judge makes of the bytes collected so far.
enum class Judgement { KeepWaiting, Taken, Refused };

// Asking over the serial line: the line is drained of anything an earlier
// exchange left, the accumulation buffer emptied, the request written; then
// whatever arrives is collected into the buffer and judged until the judge
// decides or the bound passes.
struct SerialAsk {
    int pause_after_send_ms = 0;
    int bound_ms = 0;     // counted from the start of the ask
    int poll_gap_ms = 0;  // the longest sleep between two looks at the line
};

AskOutcome ask_over_serial(MainState& state, const Services& services, const Bytes& request,
                           const SerialAsk& ask,
                           const std::function<Judgement(const std::uint8_t*, std::size_t)>& judge);

}  // namespace kv
