#pragma once

#include <cstdint>

#include "app/main_state.h"
#include "ports/services.h"
#include "matrix/matrix_view.h"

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

// About how long the read-back may hold the window on the link `connection_mode`
// names; 0 for a mode that reads nothing.
int route_read_back_bound_ms(std::int32_t connection_mode);

// Asks the switcher for its routes and shows them on the OUTPUT STATUS row.
// Network: the request goes to the selected device; the first reply from that
// address that holds the routes is taken and the wait ends there. Serial: the
// port is drained, the request written, and a reply is taken only when all 29
// bytes were read. A closed serial port reads nothing and shows nothing; in
// every other case the status row is refreshed, reply or not. Returns whether a
// reply was taken.
bool read_routes(MainState& state, const Services& services, MatrixView& view);

}  // namespace kv
