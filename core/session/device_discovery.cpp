/*
 * Finds devices by sending one discovery request and gathering answers until a time window closes.
 * The network search reopens the shared port for broadcast and hands each datagram to a callback,
 * which may stop it early. The serial search polls the line, adds what it reads to the line's
 * receive buffer and rescans that buffer until a whole reply appears. The two datagram tests are
 * separate from the searches, and the stricter one starts with the looser one.
 */
#include "session/device_discovery.h"

#include "ports/services.h"
#include "protocol/commands.h"
#include "protocol/discovery.h"
#include "protocol/serial_replies.h"
#include "session/serial_rx.h"
#include "support/trace.h"
#include "traffic/traffic_decoder.h"

namespace kv {
namespace {

constexpr int kSerialReadChunk = 256;

}  // namespace

bool is_discovery_datagram(const Datagram& d) {
    // Sizes 22 to 128 pass this bound; 21 and 129 do not.
    return d.bytes.size() > 21 && d.bytes.size() <= kDiscoveryReplyMaxSize &&
           is_frame_datagram(d.bytes.data(), d.bytes.size());
}

bool is_sound_discovery_reply(const Datagram& d) {
    if (!is_discovery_datagram(d) || d.bytes[frame::kCommandAt] != command::kDiscovery) {
        return false;
    }
    for (std::size_t at = frame::kLinkFlagAt + 1; at < frame::kCommandAt; ++at) {
        if (d.bytes[at] != 0) {
            return false;
        }
    }
    return !traffic::decode_datagram(d.bytes.data(), d.bytes.size()).malformed();
}

bool broadcast_discovery(UdpPort& port, int window_ms,
                         const std::function<void(const Datagram&, std::int64_t now_ms)>& heard) {
    return broadcast_discovery_until(port, window_ms,
                                     [&heard](const Datagram& datagram, std::int64_t now_ms) {
                                         // Answering false keeps the search going for its full
                                         // window, however many devices reply.
                                         heard(datagram, now_ms);
                                         return false;
                                     });
}

bool broadcast_discovery_until(
    UdpPort& port, int window_ms,
    const std::function<bool(const Datagram&, std::int64_t now_ms)>& heard) {
    const Services& services = port.services();
    port.close();
    // Taken before the socket opens, so opening and sending use up part of the window.
    const std::int64_t t0 = services.clock->now_ms();
    const Bytes request = build_discovery_request(link_flag::kNetwork);
    if (!port.open_broadcast()) {
        return false;
    }
    port.socket()->send_to(request.data(), request.size(), port.peer());
    DatagramWait wait(port, t0 + window_ms);
    while (auto datagram = wait.next()) {
        // Runs between two reads, so a slow callback delays the next datagram.
        if (heard(*datagram, services.clock->now_ms())) {
            break;
        }
    }
    trace("time over \n");
    port.close();
    // True says the socket opened, not that a device answered.
    return true;
}

std::optional<SerialDiscovery> discover_on_line(SerialLine& line, int window_ms) {
    const Services& services = line.services();
    SerialLink& port = line.port();
    // Bytes left from earlier traffic must go before the request is written, or the scan below
    // could take an old reply for this one.
    line.clear_rx();
    const Bytes request = build_discovery_request(link_flag::kSerial);
    port.drain_port();
    port.write_bytes(request.data(), request.size());

    const std::int64_t t0 = services.clock->now_ms();
    while (port.is_open()) {
        const long long waiting = port.bytes_waiting();
        pause_ms(services, 50);
        if (waiting > 0) {
            std::uint8_t chunk[kSerialReadChunk];
            // One pass reads at most 256 bytes: with 300 waiting, the other 44 stay in the port
            // for the next pass.
            const long long want = waiting < kSerialReadChunk ? waiting : kSerialReadChunk;
            const long long got = port.read_bytes(chunk, static_cast<std::size_t>(want));
            if (got > 0) {
                append_serial_rx(line.rx(), line.rx_count(), chunk, static_cast<std::size_t>(got));
            }
        }
        if (auto reply = scan_serial_replies(line.rx().data(), line.rx_count(),
                                             SerialReplyKind::Discovery)) {
            return SerialDiscovery{std::move(reply->name), reply->frame.device_type};
        }
        pause_ms(services, 20);
        // Checked after the scan, so a reply read in the last pass still counts. The pauses add up
        // to 70 ms a pass, so a 2000 ms window ends after about 29 passes, near 2030 ms.
        if (services.clock->now_ms() - t0 > window_ms) {
            trace("time over \n");
            break;
        }
    }
    return std::nullopt;
}

}  // namespace kv
