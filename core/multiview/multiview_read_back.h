#pragma once

#include <cstdint>

#include "app/main_state.h"
#include "ports/services.h"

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

// About how long the read-back may hold the window on the link `connection_mode`
// names; 0 for a mode that reads nothing.
int multiview_read_back_bound_ms(std::int32_t connection_mode);

// Reads the multiviewer's whole state from the selected device over UDP: the
// first datagram from the device's address whose byte 16 is 0x32 (and that fits
// the 1024-byte buffer) is applied and the wait ends. m_read_back_done becomes 1,
// reply or not. Returns whether a reply was applied.
bool get_all_16_view_data_net(MainState& state, const Services& services);

// The same over the serial line: the line is drained, the request written and
// the accumulation buffer searched for a get-all-data frame from a multiviewer
// until the bound. A closed port reads nothing and leaves m_read_back_done alone.
bool get_all_16_view_data_com(MainState& state, const Services& services);
// The same with another bound (the watch's look, which must not hold the
// window for the page's 5 s while a unit keeps silent).
bool get_all_16_view_data_com(MainState& state, const Services& services, int bound_ms);

// The read-back of the connection mode's link.
bool read_back_multiview(MainState& state, const Services& services);

}  // namespace kv
