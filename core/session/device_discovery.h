#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ports/datagram_socket.h"
#include "session/serial_line.h"
#include "session/udp_port.h"

namespace kv {

inline constexpr int kSearchWindowMs = 2000;
// Datagrams longer than this are not discovery replies.
inline constexpr std::size_t kDiscoveryReplyMaxSize = 128;

// Whether a datagram can be a discovery reply: a whole frame of the reply's
// size, with a type byte to read (the size first: a datagram of a few bytes
// can look like a frame).
bool is_discovery_datagram(const Datagram& d);

// The network's discovery: the request broadcast from the shared port, then
// every datagram read back to back (many switchers answer at once, and a pause
// per datagram would leave most of them unread) until `window_ms` from the
// start has passed; `heard` gets each, with the time it was read. The socket
// is closed before and after. False when no socket could be opened (nothing
// was sent).
bool broadcast_discovery(UdpPort& port, int window_ms,
                         const std::function<void(const Datagram&, std::int64_t now_ms)>& heard);

// The same search, over as soon as `heard` returns true: a caller looking for
// one device need not sit out the whole window once it answered.
bool broadcast_discovery_until(
    UdpPort& port, int window_ms,
    const std::function<bool(const Datagram&, std::int64_t now_ms)>& heard);

// Whether a discovery reply's frame holds up: the length it declares is the
// datagram's and suits the command, the checksum and end byte are right (what
// the traffic log marks otherwise) and the nine reserved bytes are clear. The
// panel's search lists replies without asking this; a strict search does not.
bool is_sound_discovery_reply(const Datagram& d);

// What the one device on a serial line said of itself.
struct SerialDiscovery {
    std::string name;  // name bytes as received, one char per byte
    std::uint8_t device_type = 0;
};

// The serial line's discovery: the line drained, its buffer emptied, the
// request written, and the line looked at until a discovery reply is whole or
// `window_ms` passed. None when nothing answered in time or the port is (or
// went) closed.
std::optional<SerialDiscovery> discover_on_line(SerialLine& line, int window_ms);

}  // namespace kv
