#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "session/device_session.h"
#include "session/exchange.h"

namespace kv {

namespace multiview_read_back {
// Network: the reply is waited for this long from the start.
inline constexpr int kNetworkBoundMs = 200;
// Serial: the request is followed by this pause, and the reply waited for up to
// the bound from the start, looking at the line at least this often.
inline constexpr int kSerialBoundMs = 5000;
inline constexpr int kSerialSendPauseMs = 10;
inline constexpr int kSerialPollGapMs = 20;
}  // namespace multiview_read_back

// About how long the read-back may hold its owner on the link `connection_mode`
// names (1 network, 0 serial); 0 for a mode that reads nothing.
int multiview_read_back_bound_ms(std::int32_t connection_mode);
int multiview_read_back_bound_ms(LinkKind link);

// The get-all-data request to the unit over its session's link. Network: the
// first datagram from the unit's address whose byte 16 is 0x32 (and that fits
// the 1024-byte buffer) is taken. Serial: the line is drained, the request
// written, and the accumulation buffer searched for a get-all-data frame from a
// multiviewer until the bound (`serial_bound_ms`: the watch looks with a shorter
// one). A reply taken is applied to session.multiviewer at once, and the type
// byte of its frame kept in session.reported_type. None when nothing is read: a
// closed serial port, or the link busy with another request.
std::unique_ptr<Exchange> start_multiview_read_back(
    DeviceSession& unit, int serial_bound_ms = multiview_read_back::kSerialBoundMs);

// Whether an ended read-back lets the layout page's next selection pass the
// unit's lock (m_read_back_done): on the network always, on the serial line
// unless the request never left.
bool read_back_counts(LinkKind link, AskOutcome outcome);

// The whole read-back, waited for here (the command line, the watch, a recall).
// None when nothing was read, as above.
std::optional<AskOutcome> read_back_multiview(
    DeviceSession& unit, int serial_bound_ms = multiview_read_back::kSerialBoundMs);

}  // namespace kv
