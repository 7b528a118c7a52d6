#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "devices/device_record.h"
#include "ports/datagram_socket.h"
#include "ports/ipv4_endpoint.h"
#include "session/exchange.h"
#include "session/link_turns.h"

namespace kv {

struct Services;

// There is no socket library to start on the platforms we run on; kept so the
// window's start-up reads as it does on every platform. Without a socket
// factory it says so.
bool start_network(const Services& services);

// The machine's one UDP port (7000 unless the services say otherwise), shared by
// the search and every device on the network. A socket is bound to it only for
// as long as it is needed: one command (bind, send, the pause, close), a search,
// or an ask; a command while an ask waits goes out on the ask's socket.
// Replies are sorted to the ask waiting for their sender; only one ask is out at
// a time.
class UdpPort {
public:
    explicit UdpPort(const Services& services);
    ~UdpPort();
    UdpPort(const UdpPort&) = delete;
    UdpPort& operator=(const UdpPort&) = delete;

    const Services& services() const { return services_; }

    // The search socket: broadcast allowed, bound without sharing the port, peer
    // the broadcast address. Reuses an open socket.
    bool open_broadcast();
    // A socket for one device (none: "Please choose a device"). The peer is the
    // record's address, read strictly; an address a command must not go to leaves
    // no socket open. An open socket is reused as it is.
    bool open_device(const DeviceRecord* device);
    void close();
    bool is_open() const { return socket_ != nullptr; }

    // Where the open socket sends: the device, the broadcast address, or the
    // sender of the datagram read last.
    Ipv4Endpoint peer() const { return peer_; }
    void set_peer(Ipv4Endpoint peer) { peer_ = peer; }
    // Whether the peer is one device a command may go to (not a broadcast address).
    bool peer_is_one_device() const;
    DatagramSocket* socket() { return socket_.get(); }

    // One command to `device`: the socket opened (unless an ask holds one), one
    // datagram, the pause, and the socket closed again unless an ask holds it.
    // True when the datagram left.
    bool send_to_device(const DeviceRecord* device, const std::uint8_t* bytes, std::size_t count,
                        int pause_ms);

    // Sends `request` to `device` and awaits a datagram from that address (any
    // port) no longer than bounds.max_reply_bytes that `judge` takes. The
    // socket is held until the exchange ends. None while another ask is out.
    std::unique_ptr<Exchange> ask(const DeviceRecord* device, const std::uint8_t* request,
                                  std::size_t count, const AskBounds& bounds, Judge judge);
    bool asking() const { return asking_; }
    // The device sessions' turns on the port.
    LinkTurns& turns() { return turns_; }

private:
    friend class UdpExchange;
    void ask_ended();

    const Services& services_;
    std::unique_ptr<DatagramSocket> socket_;
    Ipv4Endpoint peer_;
    bool asking_ = false;
    LinkTurns turns_;
};

// Reads datagrams from the port's open socket, asleep in the operating system
// between them, until the clock reaches the deadline. The deadline is looked at
// before every receive, so a port that never goes quiet cannot hold a wait past
// it. Datagrams already queued when it passes may still be read, at most
// kLateReads of them within kLateMs, so a burst that arrived just in time is not
// lost to a repaint. Every datagram read becomes the port's peer.
class DatagramWait {
public:
    static constexpr int kLateMs = 50;
    static constexpr int kLateReads = 256;
    // Long waits sleep in slices of this length so a window can repaint between them.
    static constexpr int kSliceMs = 50;

    DatagramWait(UdpPort& port, std::int64_t deadline_ms);

    // The next datagram; none once the wait is over or no socket is open.
    std::optional<Datagram> next();
    // The same without sleeping: none when nothing waits now (`over` tells
    // whether the wait has ended).
    std::optional<Datagram> next_now(bool& over);

private:
    UdpPort& port_;
    std::int64_t deadline_ms_;
    int late_reads_ = 0;
};

}  // namespace kv
