#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "session/device_session.h"
#include "session/exchange.h"

namespace kv {

namespace route_read_back {
inline constexpr int kSendPauseMs = 20;
// Network: the reply is looked for during 20 turns of 50 ms.
inline constexpr int kNetworkAttempts = 20;
inline constexpr int kNetworkAttemptMs = 50;
// Serial: up to 20 looks for a whole reply, 30 ms apart.
inline constexpr int kSerialPolls = 20;
inline constexpr int kSerialPollGapMs = 30;
}  // namespace route_read_back

// About how long the read-back may hold its owner on the link `connection_mode`
// names (1 network, 0 serial); 0 for a mode that reads nothing.
int route_read_back_bound_ms(std::int32_t connection_mode);
int route_read_back_bound_ms(LinkKind link);

// Asks the switcher for its routes over its session's link. Network: the
// request goes to the device; the first reply from that address that holds the
// routes is taken and the wait ends there. Serial: the port is drained, the
// request written, and a reply is taken only when all 29 bytes were read. A
// reply taken is in session.switcher.routes at once; the end of the exchange,
// reply or not, writes the "read matrix" trace, after which the owner shows the
// routes. None when nothing is read: a closed serial port (no trace, nothing to
// show), or the link busy with another request.
std::unique_ptr<Exchange> start_route_read_back(DeviceSession& switcher);

// The whole read-back, waited for here. Taken when a reply was applied; none
// when nothing was read (as above).
std::optional<AskOutcome> read_routes(DeviceSession& switcher);

}  // namespace kv
