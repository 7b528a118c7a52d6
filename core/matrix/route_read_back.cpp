#include "matrix/route_read_back.h"

#include "link/reply_ask.h"
#include "matrix/matrix_rules.h"
#include "protocol/matrix_texts.h"
#include "protocol/route_reply.h"
#include "support/trace.h"

namespace kv {
namespace {

using namespace route_read_back;

// The switcher's reply fits this receive buffer; a longer datagram is no reply.
constexpr std::size_t kReplyBufferBytes = 256;

bool read_over_network(MainState& state, const Services& services) {
    NetworkAsk ask;
    ask.pause_after_send_ms = kSendPauseMs;
    ask.bound_ms = route_read_back_bound_ms(kModeNetwork);
    ask.max_reply_bytes = kReplyBufferBytes;
    const AskOutcome outcome =
        ask_over_network(state, services, selected_device(state),
                         route_read_back_frame(state.m_eState), ask, [&](const Datagram& d) {
                             trace("readLen = %d \n", static_cast<int>(d.bytes.size()));
                             return apply_route_reply(state, d.bytes.data(), d.bytes.size());
                         });
    if (outcome == AskOutcome::TimedOut) {
        trace("readLen = %d \n", -1);
    }
    return outcome == AskOutcome::Taken;
}

// A reply is the first 29 bytes the line delivers: taken when they hold the
// routes, and the polls end with them either way.
Judgement judge_serial_reply(MainState& state, const std::uint8_t* bytes, std::size_t count) {
    if (count < route_reply::kLength) {
        return Judgement::KeepWaiting;
    }
    return apply_route_reply(state, bytes, route_reply::kLength) ? Judgement::Taken
                                                                 : Judgement::Refused;
}

bool read_over_serial(MainState& state, const Services& services) {
    SerialAsk ask;
    ask.pause_after_send_ms = kSendPauseMs;
    ask.bound_ms = route_read_back_bound_ms(kModeSerial);
    ask.poll_gap_ms = kSerialPollGapMs;
    const AskOutcome outcome =
        ask_over_serial(state, services, route_read_back_frame(state.m_eState), ask,
                        [&](const std::uint8_t* bytes, std::size_t count) {
                            return judge_serial_reply(state, bytes, count);
                        });
    return outcome == AskOutcome::Taken;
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
