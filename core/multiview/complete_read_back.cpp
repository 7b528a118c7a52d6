#include "multiview/complete_read_back.h"

#include "multiview/multiview_state.h"
#include "protocol/serial_replies.h"

namespace kv {
namespace {

using namespace multiview_read_back;

// Judges one reply: a complete one is taken into `out`; an incomplete one is
// noted and met with `otherwise`.
Judgement judge_reply(DeviceSession& unit, CompleteReadBack& out, const std::uint8_t* bytes,
                      std::size_t count, Judgement otherwise) {
    auto reply = parse_complete_all_data_reply(bytes, count);
    if (!reply) {
        out.incomplete_count = count;
        out.incomplete_declared = declared_frame_length(bytes, count).value_or(0);
        return otherwise;
    }
    apply_all_16_view_reply(unit.multiviewer, reply->fields);
    out.reply = std::move(*reply);
    return Judgement::Taken;
}

std::unique_ptr<Exchange> ask_network(DeviceSession& unit, CompleteReadBack& out) {
    AskBounds bounds;
    bounds.bound_ms = kNetworkBoundMs;
    bounds.max_reply_bytes = all_data_reply::kMaxBytes;
    return unit.ask(build_get_all_data_request(unit.header()), bounds,
                    [&unit, &out](const std::uint8_t* bytes, std::size_t count) {
                        if (!is_all_data_reply(bytes, count)) {
                            return Judgement::KeepWaiting;
                        }
                        // The rest of a reply cut over datagrams is no reply of its
                        // own; a whole one may still come within the bound.
                        return judge_reply(unit, out, bytes, count, Judgement::KeepWaiting);
                    });
}

std::unique_ptr<Exchange> ask_serial(DeviceSession& unit, CompleteReadBack& out, int bound_ms) {
    if (!unit.links().serial.port().is_open()) {
        return nullptr;
    }
    AskBounds bounds;
    bounds.pause_after_send_ms = kSerialSendPauseMs;
    bounds.bound_ms = bound_ms;
    bounds.poll_gap_ms = kSerialPollGapMs;
    return unit.ask(build_get_all_data_request(unit.header()), bounds,
                    [&unit, &out](const std::uint8_t* buffer, std::size_t count) {
                        const auto found =
                            scan_serial_replies(buffer, count, SerialReplyKind::AllData);
                        if (!found) {
                            return Judgement::KeepWaiting;
                        }
                        unit.reported_type = found->frame.device_type;
                        // The collected frame alone: the bytes after it are not its own.
                        // A whole frame that ends before the last field is the
                        // unit's answer: nothing better follows it on the line.
                        return judge_reply(unit, out, buffer + found->frame.position,
                                           found->frame.length, Judgement::Refused);
                    });
}

}  // namespace

CompleteReadBack read_back_complete_multiview(DeviceSession& unit, int serial_bound_ms) {
    CompleteReadBack out;
    auto exchange = unit.link() == LinkKind::Network ? ask_network(unit, out)
                                                     : ask_serial(unit, out, serial_bound_ms);
    if (!exchange) {
        return out;
    }
    out.outcome = run_to_end(*exchange, unit.services());
    if (*out.outcome != AskOutcome::Taken) {
        out.reply.reset();
    } else {
        out.incomplete_count = 0;
        out.incomplete_declared = 0;
    }
    return out;
}

}  // namespace kv
