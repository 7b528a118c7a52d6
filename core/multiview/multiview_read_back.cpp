/*
 * Asks the unit for all its data and feeds the answer into the session. The two ask functions
 * differ in how bytes arrive: the network judges each datagram by itself, the serial line searches
 * a growing buffer for one frame. Both apply an accepted reply inside the judging callback, so the
 * unit's state is already updated when the exchange ends as Taken. The callbacks hold the session
 * by reference, so it must outlive the exchange.
 */
#include "multiview/multiview_read_back.h"

#include "multiview/multiview_state.h"
#include "protocol/multiview_codec.h"
#include "protocol/serial_replies.h"
#include "support/trace.h"

namespace kv {
namespace {

using namespace multiview_read_back;

constexpr std::int32_t kNetworkMode = 1;
constexpr std::int32_t kSerialMode = 0;

// Parses fully before touching the unit, so bytes that are not a reply leave its state as it was.
bool apply_reply_bytes(MultiviewUnit& unit, const std::uint8_t* bytes, std::size_t count) {
    const auto reply = parse_all_data_reply(bytes, count);
    if (!reply) {
        return false;
    }
    apply_all_16_view_reply(unit, *reply);
    return true;
}

std::unique_ptr<Exchange> ask_network(DeviceSession& unit) {
    AskBounds bounds;
    bounds.bound_ms = kNetworkBoundMs;
    bounds.max_reply_bytes = all_data_reply::kMaxBytes;
    auto exchange = unit.ask(build_get_all_data_request(unit.header()), bounds,
                             [&unit](const std::uint8_t* bytes, std::size_t count) {
                                 if (!apply_reply_bytes(unit.multiviewer, bytes, count)) {
                                     trace("not the reply: %d bytes \n", static_cast<int>(count));
                                     // A datagram that does not parse does not end the ask; a
                                     // later one can still be taken within the bound.
                                     return Judgement::KeepWaiting;
                                 }
                                 return Judgement::Taken;
                             });
    return then(std::move(exchange), [](AskOutcome outcome) {
        if (outcome != AskOutcome::Taken) {
            trace("wait time over \n");
        }
    });
}

std::unique_ptr<Exchange> ask_serial(DeviceSession& unit, int bound_ms) {
    if (!unit.links().serial.port().is_open()) {
        return nullptr;
    }
    AskBounds bounds;
    bounds.pause_after_send_ms = kSerialSendPauseMs;
    bounds.bound_ms = bound_ms;
    bounds.poll_gap_ms = kSerialPollGapMs;
    auto exchange = unit.ask(
        build_get_all_data_request(unit.header()), bounds,
        [&unit](const std::uint8_t* buffer, std::size_t count) {
            // A frame that is still incomplete is not found yet; the next look sees the same bytes
            // with more behind them.
            const auto found = scan_serial_replies(buffer, count, SerialReplyKind::AllData);
            if (!found) {
                return Judgement::KeepWaiting;
            }
            // Set as soon as a frame is found, even if its contents are then rejected and the wait
            // goes on.
            unit.reported_type = found->frame.device_type;
            // Only the frame's own bytes are read: the parser sees nothing past it.
            return apply_reply_bytes(unit.multiviewer, buffer + found->frame.position,
                                     found->frame.length)
                       ? Judgement::Taken
                       : Judgement::KeepWaiting;
        });
    return then(std::move(exchange), [](AskOutcome outcome) {
        if (outcome == AskOutcome::TimedOut) {
            trace("time over \n");
        }
    });
}

}  // namespace

int multiview_read_back_bound_ms(std::int32_t connection_mode) {
    if (connection_mode == kNetworkMode) {
        return kNetworkBoundMs;
    }
    if (connection_mode == kSerialMode) {
        return kSerialBoundMs;
    }
    return 0;
}

std::unique_ptr<Exchange> start_multiview_read_back(DeviceSession& unit, int serial_bound_ms) {
    return unit.link() == LinkKind::Network ? ask_network(unit) : ask_serial(unit, serial_bound_ms);
}

// For example, NotSent counts on the network but not on the serial line, while TimedOut counts on
// both.
bool read_back_counts(LinkKind link, AskOutcome outcome) {
    // A port lost before the request left reads nothing, as a closed one does.
    return link == LinkKind::Network || outcome != AskOutcome::NotSent;
}

std::optional<AskOutcome> read_back_multiview(DeviceSession& unit, int serial_bound_ms) {
    auto exchange = start_multiview_read_back(unit, serial_bound_ms);
    // No exchange means nothing was started, which callers can tell apart from an exchange that
    // ended badly.
    if (!exchange) {
        return std::nullopt;
    }
    return run_to_end(*exchange, unit.services());
}

// Goes through the mode numbers so both overloads share one set of bounds; a link other than
// Network is taken as serial.
int multiview_read_back_bound_ms(LinkKind link) {
    return multiview_read_back_bound_ms(link == LinkKind::Network ? kNetworkMode : kSerialMode);
}

}  // namespace kv
