#include "multiview/multiview_read_back.h"

#include "protocol/serial_replies.h"
#include "link/device_road.h"
#include "link/reply_ask.h"
#include "protocol/multiview_codec.h"
#include "multiview/multiview_state.h"
#include "support/trace.h"

namespace kv {
namespace {

using namespace multiview_read_back;

FrameHeader header_for(const MainState& state, LinkKind link) {
    DeviceTarget target;
    target.link = link;
    if (const DeviceRecord* device = selected_device(state)) {
        target.device = *device;
    }
    return frame_header(target);
}

bool apply_reply_bytes(MainState& state, const std::uint8_t* bytes, std::size_t count) {
    const auto reply = parse_all_data_reply(bytes, count);
    if (!reply) {
        return false;
    }
    apply_all_16_view_reply(state, *reply);
    return true;
}

}  // namespace

int multiview_read_back_bound_ms(std::int32_t connection_mode) {
    if (connection_mode == kModeNetwork) {
        return kNetworkBoundMs;
    }
    if (connection_mode == kModeSerial) {
        return kSerialBoundMs;
    }
    return 0;
}

bool get_all_16_view_data_net(MainState& state, const Services& services) {
    NetworkAsk ask;
    ask.bound_ms = kNetworkBoundMs;
    ask.max_reply_bytes = all_data_reply::kMaxBytes;
    const AskOutcome outcome = ask_over_network(
        state, services, selected_device(state),
        build_get_all_data_request(header_for(state, LinkKind::Network)), ask,
        [&](const Datagram& d) {
            if (!apply_reply_bytes(state, d.bytes.data(), d.bytes.size())) {
                trace("not the reply: %d bytes \n", static_cast<int>(d.bytes.size()));
                return false;
            }
            return true;
        });
    if (outcome != AskOutcome::Taken) {
        trace("wait time over \n");
    }
    state.m_read_back_done = 1;
    return outcome == AskOutcome::Taken;
}

bool get_all_16_view_data_com(MainState& state, const Services& services) {
    return get_all_16_view_data_com(state, services, kSerialBoundMs);
}

bool get_all_16_view_data_com(MainState& state, const Services& services, int bound_ms) {
    if (!state.m_comm.is_open()) {
        return false;
    }
    SerialAsk ask;
    ask.pause_after_send_ms = kSerialSendPauseMs;
    ask.bound_ms = bound_ms;
    ask.poll_gap_ms = kSerialPollGapMs;
    const AskOutcome outcome = ask_over_serial(
        state, services, build_get_all_data_request(header_for(state, LinkKind::Serial)), ask,
        [&](const std::uint8_t* buffer, std::size_t count) {
            const auto found = scan_serial_replies(buffer, count, SerialReplyKind::AllData);
            if (!found) {
                return Judgement::KeepWaiting;
            }
            state.m_serial_device_type = found->frame.device_type;
            // Only the frame's own bytes are read: the parser sees nothing past it.
            return apply_reply_bytes(state, buffer + found->frame.position, found->frame.length)
                       ? Judgement::Taken
                       : Judgement::KeepWaiting;
        });
    if (outcome == AskOutcome::TimedOut) {
        trace("time over \n");
    }
    // A port lost before the request left reads nothing, as a closed one does.
    if (outcome != AskOutcome::NotSent) {
        state.m_read_back_done = 1;
    }
    return outcome == AskOutcome::Taken;
}

bool read_back_multiview(MainState& state, const Services& services) {
    if (state.m_eState == kModeNetwork) {
        return get_all_16_view_data_net(state, services);
    }
    if (state.m_eState == kModeSerial) {
        return get_all_16_view_data_com(state, services);
    }
    return false;
}

}  // namespace kv
