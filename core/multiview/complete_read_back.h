#pragma once

#include <cstddef>
#include <optional>

#include "multiview/multiview_read_back.h"
#include "protocol/multiview_codec.h"
#include "session/device_session.h"

namespace kv {

// How a read-back that takes only a complete reply ended.
struct CompleteReadBack {
    // None when nothing could be asked (a closed serial port).
    std::optional<AskOutcome> outcome;
    // The reply taken, as the unit sent it; only with AskOutcome::Taken.
    std::optional<CompleteAllDataReply> reply;
    // Unless one was taken: the last reply that came incomplete, its bytes as
    // they came and as its frame declared them; 0 when none came.
    std::size_t incomplete_count = 0;
    std::size_t incomplete_declared = 0;

    bool taken() const { return outcome == AskOutcome::Taken && reply.has_value(); }
    // The request never reached the link: nothing was asked of the unit.
    bool not_sent() const { return !outcome || *outcome == AskOutcome::NotSent; }
};

// The get-all-data read-back for whoever keeps or compares what the unit
// reports (the command line's state, backups and restores, the multiviewer
// comparison): the same request, bounds and reply rules as
// read_back_multiview, except that the first reply is taken only when it is
// complete (is_complete_all_data_reply). Nothing of an incomplete one is kept:
// on the network the wait goes on to the bound (a datagram is never joined to
// the next), on the serial line the collected frame is the answer and the ask
// ends as Refused. A reply taken is applied to
// session.multiviewer as the page's read-back applies it. The page's own
// read-back keeps reading a short reply with its missing fields as zero.
CompleteReadBack read_back_complete_multiview(
    DeviceSession& unit, int serial_bound_ms = multiview_read_back::kSerialBoundMs);

}  // namespace kv
