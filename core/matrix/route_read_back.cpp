/*
 * Asks the switcher which input each output carries and stores the answer in the session's route
 * table. Both links build an exchange from a request frame, time bounds and a judging function
 * that looks at the bytes received; they differ in how they treat bytes that hold no routes. The
 * caller can drive the exchange itself or let read_routes run it to its end.
 */
#include "matrix/route_read_back.h"

#include "protocol/matrix_texts.h"
#include "protocol/route_reply.h"
#include "support/trace.h"

namespace kv {
namespace {

using namespace route_read_back;

// The switcher's reply fits this receive buffer; a longer datagram is no reply.
constexpr std::size_t kReplyBufferBytes = 256;

constexpr std::int32_t kNetworkMode = 1;
constexpr std::int32_t kSerialMode = 0;

// The session's routes are replaced as a whole and only after parsing succeeds, so a malformed
// reply leaves the earlier ones in place.
bool take_routes(DeviceSession& switcher, const std::uint8_t* bytes, std::size_t count) {
    const auto routes = parse_route_reply(bytes, count);
    if (!routes) {
        return false;
    }
    switcher.switcher.routes = *routes;
    return true;
}

std::unique_ptr<Exchange> ask_network(DeviceSession& switcher) {
    AskBounds bounds;
    bounds.pause_after_send_ms = kSendPauseMs;
    bounds.bound_ms = route_read_back_bound_ms(kNetworkMode);
    bounds.max_reply_bytes = kReplyBufferBytes;
    // The judging function keeps a reference to the session, so the session must outlive the
    // exchange returned here.
    auto exchange = switcher.ask(
        route_read_back_frame(kNetworkMode), bounds,
        [&switcher](const std::uint8_t* bytes, std::size_t count) {
            trace("readLen = %d \n", static_cast<int>(count));
            // A datagram that does not parse is passed over and the wait goes on, since the real
            // reply may still follow.
            return take_routes(switcher, bytes, count) ? Judgement::Taken : Judgement::KeepWaiting;
        });
    return then(std::move(exchange), [](AskOutcome outcome) {
        if (outcome == AskOutcome::TimedOut) {
            trace("readLen = %d \n", -1);
        }
        trace("read matrix \n");
    });
}

// A reply is the first 29 bytes the line delivers: taken when they hold the
// routes, and the polls end with them either way.
std::unique_ptr<Exchange> ask_serial(DeviceSession& switcher) {
    // Checked before the exchange is built, so a closed port yields null and the closing trace is
    // not written.
    if (!switcher.links().serial.port().is_open()) {
        return nullptr;
    }
    AskBounds bounds;
    bounds.pause_after_send_ms = kSendPauseMs;
    bounds.bound_ms = route_read_back_bound_ms(kSerialMode);
    bounds.poll_gap_ms = kSerialPollGapMs;
    auto exchange = switcher.ask(route_read_back_frame(kSerialMode), bounds,
                                 [&switcher](const std::uint8_t* bytes, std::size_t count) {
                                     // Serial bytes can arrive in pieces, so a short count means
                                     // the reply is still coming in: 12 bytes wait, 29 are judged.
                                     if (count < route_reply::kLength) {
                                         return Judgement::KeepWaiting;
                                     }
                                     // Just the first 29 bytes are parsed, even if more have
                                     // arrived. Failure here is final, unlike on the network.
                                     return take_routes(switcher, bytes, route_reply::kLength)
                                                ? Judgement::Taken
                                                : Judgement::Refused;
                                 });
    return then(std::move(exchange), [](AskOutcome) { trace("read matrix \n"); });
}

}  // namespace

// Network: 20 + 20 * 50 = 1020 ms. Serial: 20 + 20 * 30 = 620 ms.
int route_read_back_bound_ms(std::int32_t connection_mode) {
    if (connection_mode == kNetworkMode) {
        return kSendPauseMs + kNetworkAttempts * kNetworkAttemptMs;
    }
    if (connection_mode == kSerialMode) {
        return kSendPauseMs + kSerialPolls * kSerialPollGapMs;
    }
    return 0;
}

std::unique_ptr<Exchange> start_route_read_back(DeviceSession& switcher) {
    // Any link other than the network is handled as serial.
    return switcher.link() == LinkKind::Network ? ask_network(switcher) : ask_serial(switcher);
}

// Blocks the caller until the exchange ends. An empty result means no exchange was started, which
// differs from one that started and timed out.
std::optional<AskOutcome> read_routes(DeviceSession& switcher) {
    auto exchange = start_route_read_back(switcher);
    if (!exchange) {
        return std::nullopt;
    }
    return run_to_end(*exchange, switcher.services());
}

int route_read_back_bound_ms(LinkKind link) {
    return route_read_back_bound_ms(link == LinkKind::Network ? kNetworkMode : kSerialMode);
}

}  // namespace kv
