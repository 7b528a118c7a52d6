#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/main_state.h"
#include "ports/services.h"

namespace kv {

// There is no socket library to start on the platforms we run on; kept so the
// window's start-up reads as it does on every platform.
bool start_network(const Services& services);

// Opens the search socket: broadcast allowed, bound to the local port without
// sharing it, peer set to the broadcast address. Reuses an open socket.
bool open_broadcast_socket(MainState& state, const Services& services);

// Opens a socket for one command to `device` (none: "Please choose a device").
// The peer is the record's address, read strictly; an address a command must
// not go to leaves no socket open.
bool open_device_socket(MainState& state, const Services& services, const DeviceRecord* device);
// The same for the selected device.
bool open_device_socket(MainState& state, const Services& services);

// Opens, sends one datagram to `device`, pauses, closes. Returns whether the
// datagram left.
bool send_to_device(MainState& state, const Services& services, const DeviceRecord* device,
                    const std::uint8_t* bytes, std::size_t count, int pause_ms);
// The same for the selected device.
bool send_to_device(MainState& state, const Services& services, const std::uint8_t* bytes,
                    std::size_t count, int pause_ms);

void close_udp_socket(MainState& state);

// Whether the open socket's peer (m_device_addr) is one device a command may go
// to; a socket left open by the search still points at a broadcast address.
bool peer_is_one_device(const MainState& state, const Services& services);

// Reads datagrams from the open socket, asleep in the operating system between
// them, until the clock reaches the deadline. The deadline is looked at before
// every receive, so a port that never goes quiet cannot hold a wait past it.
// Datagrams already queued when it passes may still be read, at most
// kLateReads of them within kLateMs, so a burst that arrived just in time is
// not lost to a repaint.
class DatagramWait {
public:
    static constexpr int kLateMs = 50;
    static constexpr int kLateReads = 256;

    DatagramWait(MainState& state, const Services& services, std::int64_t deadline_ms);

    // The next datagram (m_device_addr becomes its sender); none once the wait
    // is over or no socket is open.
    std::optional<Datagram> next();

private:
    MainState& state_;
    const Services& services_;
    std::int64_t deadline_ms_;
    int late_reads_ = 0;
};

// Waits until the deadline for a datagram from `address` (any port) of at most
// `max_bytes` that `accept` takes; every other datagram is dropped.
std::optional<Datagram> wait_reply_from(MainState& state, const Services& services,
                                        std::uint32_t address, std::int64_t deadline_ms,
                                        std::size_t max_bytes,
                                        const std::function<bool(const Datagram&)>& accept);

}  // namespace kv
