#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/main_state.h"
#include "app/services.h"

namespace kv {

// There is no socket library to start on the platforms we run on; kept so the
// window's start-up reads as it does on every platform.
bool start_network(const Services& services);

// Opens the search socket: broadcast allowed, bound to the local port without
// sharing it, peer set to the broadcast address. Reuses an open socket.
bool open_broadcast_socket(MainState& state, const Services& services);

// Opens a socket for one command to the selected device. The peer is the
// selected record's address, read strictly; an address a command must not go to
// leaves no socket open.
bool open_device_socket(MainState& state, const Services& services);

// Opens, sends one datagram to the selected device, pauses, closes. Returns
// whether the datagram left.
bool send_to_device(MainState& state, const Services& services, const std::uint8_t* bytes,
                    std::size_t count, int pause_ms);

void close_udp_socket(MainState& state);

// Waits, asleep in the operating system, for the next datagram on the open
// socket until the clock reaches `deadline_ms`; m_device_addr becomes its sender.
std::optional<Datagram> wait_datagram(MainState& state, const Services& services,
                                      std::int64_t deadline_ms);

// Waits for a datagram from `peer` that `accept` takes; others are dropped.
std::optional<Datagram> wait_reply_from(MainState& state, const Services& services,
                                        Ipv4Endpoint peer, std::int64_t deadline_ms,
                                        const std::function<bool(const Datagram&)>& accept);

}  // namespace kv
