/*
 * Wraps sockets and serial ports so that the bytes they move also reach the recorder set on a tap.
 * Each wrapper lets the inner transport act first, reports only what it really moved, and returns
 * the inner result unchanged. The recorder is looked up after the transport call, so one set while
 * a read was blocking still gets those bytes.
 */
#include "traffic/traffic_tap.h"

#include <utility>

namespace kv::traffic {
namespace {

class TappedSocket final : public DatagramSocket {
public:
    TappedSocket(std::unique_ptr<DatagramSocket> inner, const Tap& tap)
        : inner_(std::move(inner)), tap_(tap) {}

    bool bind(Ipv4Endpoint local, bool allow_broadcast) override {
        return inner_->bind(local, allow_broadcast);
    }

    bool send_to(const std::uint8_t* bytes, std::size_t count, Ipv4Endpoint to) override {
        const bool sent = inner_->send_to(bytes, count, to);
        // The pointer is loaded once and kept, so clearing the tap from another thread between the
        // test and the use cannot turn it null here.
        if (Recorder* recorder = tap_.recorder(); recorder && sent) {
            tap_.seen(*recorder, Link::Udp, Direction::Sent, endpoint_text(to), bytes, count);
        }
        return sent;
    }

    bool wait_readable(std::chrono::milliseconds timeout) override {
        return inner_->wait_readable(timeout);
    }

    std::optional<Datagram> receive() override {
        std::optional<Datagram> datagram = inner_->receive();
        // The test is for a datagram, not for its size, so an empty one is recorded too.
        if (Recorder* recorder = tap_.recorder(); recorder && datagram) {
            tap_.seen(*recorder, Link::Udp, Direction::Received, endpoint_text(datagram->from),
                      datagram->bytes.data(), datagram->bytes.size());
        }
        return datagram;
    }

private:
    std::unique_ptr<DatagramSocket> inner_;
    const Tap& tap_;
};

}  // namespace

void Tap::seen(Recorder& recorder, Link link, Direction direction, std::string peer,
               const std::uint8_t* bytes, std::size_t count) const {
    Record record;
    record.time = std::chrono::system_clock::now();
    record.link = link;
    record.direction = direction;
    record.peer = std::move(peer);
    // The record owns a copy, so a recorder may keep it after the caller reuses the buffer.
    record.bytes.assign(bytes, bytes + count);
    recorder.record(record);
}

std::string endpoint_text(Ipv4Endpoint endpoint) {
    // The first octet sits in the top byte: 0xC0A80114 splits into 192, 168, 1 and 20.
    const std::uint32_t a = endpoint.address;
    return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." +
           std::to_string((a >> 8) & 0xFF) + "." + std::to_string(a & 0xFF) + ":" +
           std::to_string(endpoint.port);
}

std::unique_ptr<DatagramSocket> TappedSocketFactory::create() {
    std::unique_ptr<DatagramSocket> socket = inner_.create();
    // A null socket is passed on bare, since a wrapper around it would look valid and then call
    // through null.
    if (!socket) {
        return nullptr;
    }
    return std::make_unique<TappedSocket>(std::move(socket), tap_);
}

bool TappedSerialPort::open(const std::string& name, int baud) {
    const bool opened = inner_->open(name, baud);
    // A failed open clears the name, so an earlier port's name does not linger as the peer.
    name_ = opened ? name : std::string();
    return opened;
}

long long TappedSerialPort::write(const std::uint8_t* bytes, std::size_t count) {
    const long long written = inner_->write(bytes, count);
    // A short write is recorded as far as it got: 5 of 8 bytes taken gives a record of 5. Zero and
    // negative results leave none.
    if (Recorder* recorder = tap_.recorder(); recorder && written > 0) {
        tap_.seen(*recorder, Link::Serial, Direction::Sent, name_, bytes,
                  static_cast<std::size_t>(written));
    }
    return written;
}

long long TappedSerialPort::read(std::uint8_t* buffer, std::size_t count) {
    const long long got = inner_->read(buffer, count);
    if (Recorder* recorder = tap_.recorder(); recorder && got > 0) {
        tap_.seen(*recorder, Link::Serial, Direction::Received, name_, buffer,
                  static_cast<std::size_t>(got));
    }
    return got;
}

}  // namespace kv::traffic
