/*
 * Sends commands and asks to devices over one shared UDP socket and collects the replies. A plain
 * command opens the socket, sends, pauses and closes it, while an ask becomes a UdpExchange that
 * keeps the socket until it finishes. The exchange's owner drives it by calling step, which takes
 * queued datagrams through DatagramWait without sleeping. The asking flag, the socket and the peer
 * are shared state: a command sent during an ask must leave all three alone.
 */
#include "session/udp_port.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "ports/services.h"
#include "protocol/ipv4_text.h"
#include "support/trace.h"

namespace kv {
namespace {

std::vector<std::uint32_t> local_broadcasts(const Services& services) {
    return services.network ? services.network->local_broadcast_addresses()
                            : std::vector<std::uint32_t>{};
}

std::unique_ptr<DatagramSocket> create_socket(const Services& services) {
    return services.sockets ? services.sockets->create() : nullptr;
}

// The record's address, if a command may be sent to it.
std::optional<std::uint32_t> device_address(const DeviceRecord& record, const Services& services) {
    const auto octets = parse_ipv4_strict(record.address_text());
    if (!octets) {
        trace("device address \"%.*s\" is not an IPv4 address, nothing sent\n",
              static_cast<int>(record.address_text().size()), record.address_text().data());
        return std::nullopt;
    }
    const std::uint32_t address = ipv4_to_host_order(*octets);
    // The network is asked for its broadcast addresses at each check, so the test follows the
    // machine's current interfaces as the service reports them.
    if (!is_unicast_destination(address, local_broadcasts(services))) {
        trace("device address %s is not a single device, nothing sent\n",
              format_ipv4(address).c_str());
        return std::nullopt;
    }
    return address;
}

void say_choose_a_device(const Services& services) {
    if (services.messages) {
        services.messages->error("Please choose a device", MessageButtons::Ok);
    }
}

}  // namespace

bool start_network(const Services& services) {
    if (services.sockets == nullptr) {
        if (services.messages) {
            services.messages->notice("WSAStartup failed with error\n");
        }
        return false;
    }
    return true;
}

// One ask on the port: the request out, then datagrams read as they come until
// one from the device is taken, the bound passes or the owner ends it. The
// port's socket is held for as long as it runs.
class UdpExchange final : public Exchange {
public:
    // Opens the socket and sends at once, so the request bytes need not outlive this call. A
    // failure leaves an exchange that has already ended as NotSent. The bound counts from before
    // the socket is opened and includes the pause: with a bound of 1000 ms and a pause of 200 ms,
    // at most about 800 ms remain for ordinary reads.
    UdpExchange(UdpPort& port, const DeviceRecord* device, const std::uint8_t* request,
                std::size_t count, const AskBounds& bounds, Judge judge)
        : port_(port),
          clock_(*port.services().clock),
          bounds_(bounds),
          judge_(std::move(judge)),
          start_ms_(clock_.now_ms()),
          wait_(port, start_ms_ + bounds.bound_ms) {
        port_.asking_ = true;
        // An open socket is reused with whatever peer it has, possibly the broadcast address, so
        // the peer is checked even after open_device succeeds.
        if (!port_.open_device(device) || !port_.peer_is_one_device()) {
            close(AskOutcome::NotSent);
            return;
        }
        // Every datagram read becomes the port's peer; the reply must come
        // from where the request went.
        destination_ = port_.peer();
        if (!port_.socket()->send_to(request, count, destination_)) {
            close(AskOutcome::NotSent);
            return;
        }
        pause_until_ms_ = clock_.now_ms() + bounds_.pause_after_send_ms;
    }

    // Dropping an unfinished exchange releases the socket and lets the next ask start.
    ~UdpExchange() override { end(); }

    // Works through the queue until a reply is taken or nothing more waits, so stray datagrams do
    // not each cost the owner another step. True means the exchange is over, whatever the outcome.
    bool step() override {
        if (done()) {
            return true;
        }
        // Nothing is read during the pause; early replies stay queued in the socket until it ends.
        if (clock_.now_ms() < pause_until_ms_) {
            return false;
        }
        for (;;) {
            bool over = false;
            const auto datagram = wait_.next_now(over);
            if (datagram) {
                // A datagram longer than the receive buffer is no reply,
                // whoever sent it.
                if (datagram->from.address == destination_.address &&
                    datagram->bytes.size() <= bounds_.max_reply_bytes &&
                    judge_(datagram->bytes.data(), datagram->bytes.size()) == Judgement::Taken) {
                    close(AskOutcome::Taken);
                    return true;
                }
                continue;
            }
            if (over) {
                close(AskOutcome::TimedOut);
                return true;
            }
            return false;
        }
    }

    // During the pause this is the whole remainder; afterwards it is at most one slice. With 500
    // ms left it gives 50, with 30 ms left it gives 30, and past the bound it gives 0 so that step
    // can settle the outcome.
    int next_step_in_ms() const override {
        if (done()) {
            return 0;
        }
        const std::int64_t now = clock_.now_ms();
        if (now < pause_until_ms_) {
            return static_cast<int>(pause_until_ms_ - now);
        }
        const std::int64_t left = start_ms_ + bounds_.bound_ms - now;
        return static_cast<int>(std::clamp<std::int64_t>(left, 0, DatagramWait::kSliceMs));
    }

    void wait(int ms) override {
        if (done() || ms <= 0) {
            return;
        }
        const std::int64_t now = clock_.now_ms();
        if (now < pause_until_ms_) {
            // The pause after the request is kept whatever arrives meanwhile.
            clock_.sleep_ms(static_cast<int>(std::min<std::int64_t>(ms, pause_until_ms_ - now)));
        } else if (port_.socket() != nullptr) {
            // Returns early when a datagram arrives, so a reply is not held back for the full
            // wait.
            port_.socket()->wait_readable(std::chrono::milliseconds(ms));
        }
    }

    void end() override {
        // A finished exchange must not close again: by then the port's socket and asking flag may
        // belong to a later ask.
        if (!done()) {
            close(AskOutcome::Ended);
        }
    }

    bool pausing() const override { return !done() && clock_.now_ms() < pause_until_ms_; }

private:
    void close(AskOutcome outcome) {
        finish(outcome);
        port_.ask_ended();
    }

    UdpPort& port_;
    Clock& clock_;
    AskBounds bounds_;
    Judge judge_;
    // Must stay declared before wait_, whose initializer computes the deadline from it.
    std::int64_t start_ms_;
    std::int64_t pause_until_ms_ = 0;
    Ipv4Endpoint destination_;
    DatagramWait wait_;
};

UdpPort::UdpPort(const Services& services) : services_(services) {}

UdpPort::~UdpPort() = default;

bool UdpPort::open_broadcast() {
    if (socket_) {
        return true;
    }
    auto socket = create_socket(services_);
    if (!socket) {
        return false;
    }
    // Set only when a new socket is made; a reused one keeps its current peer.
    peer_ = {services_.udp.broadcast_address, services_.udp.device_port};
    if (!socket->bind({0, services_.udp.local_port}, /*allow_broadcast=*/true)) {
        trace("bind  socket fail \n");
        return false;
    }
    // Stored only after a successful bind, so is_open never reports an unbound socket. On failure
    // the local socket is destroyed on return.
    socket_ = std::move(socket);
    return true;
}

bool UdpPort::open_device(const DeviceRecord* device) {
    if (socket_) {
        trace("m_udpSockfd have on live \n");
        return true;
    }
    auto socket = create_socket(services_);
    if (!socket) {
        return false;
    }
    // Clears the previous peer first, so a refused device does not leave an old address behind as
    // the destination.
    peer_ = {};
    if (device == nullptr) {
        say_choose_a_device(services_);
        return false;
    }
    const auto address = device_address(*device, services_);
    if (!address) {
        return false;
    }
    peer_ = {*address, services_.udp.device_port};
    if (!socket->bind({0, services_.udp.local_port}, /*allow_broadcast=*/false)) {
        return false;
    }
    socket_ = std::move(socket);
    return true;
}

void UdpPort::close() {
    socket_.reset();
}

bool UdpPort::peer_is_one_device() const {
    return is_unicast_destination(peer_.address, local_broadcasts(services_));
}

// The pause is kept even when nothing was sent, so the call takes the same minimum time either
// way. The result reports only that the datagram was handed over, not that the device answered.
bool UdpPort::send_to_device(const DeviceRecord* device, const std::uint8_t* bytes,
                             std::size_t count, int pause_ms) {
    bool sent = false;
    if (asking_ && socket_) {
        // Another device's ask holds the socket: this command goes out on it,
        // to its own device, and the socket stays the ask's.
        if (device == nullptr) {
            say_choose_a_device(services_);
        } else if (const auto address = device_address(*device, services_)) {
            // The address is passed directly instead of through the peer, which changes with each
            // datagram the ask reads.
            sent = socket_->send_to(bytes, count, {*address, services_.udp.device_port});
        }
        if (services_.clock) {
            services_.clock->sleep_ms(pause_ms);
        }
        return sent;
    }
    // The result is not needed: the socket test below covers a failed open.
    open_device(device);
    if (socket_) {
        if (peer_is_one_device()) {
            sent = socket_->send_to(bytes, count, peer_);
        } else {
            trace("peer %s is not a single device, nothing sent\n",
                  format_ipv4(peer_.address).c_str());
        }
    }
    if (services_.clock) {
        services_.clock->sleep_ms(pause_ms);
    }
    close();
    return sent;
}

// Null means no ask was started, because one is already out or there is no clock, which the
// exchange dereferences. A request that could not be sent still returns an exchange, ended as
// NotSent.
std::unique_ptr<Exchange> UdpPort::ask(const DeviceRecord* device, const std::uint8_t* request,
                                       std::size_t count, const AskBounds& bounds, Judge judge) {
    if (asking_ || services_.clock == nullptr) {
        return nullptr;
    }
    return std::make_unique<UdpExchange>(*this, device, request, count, bounds, std::move(judge));
}

void UdpPort::ask_ended() {
    // The flag and the socket are released together, so the next ask or command opens a socket of
    // its own.
    asking_ = false;
    close();
}

DatagramWait::DatagramWait(UdpPort& port, std::int64_t deadline_ms)
    : port_(port), deadline_ms_(deadline_ms) {}

std::optional<Datagram> DatagramWait::next_now(bool& over) {
    over = false;
    Clock* clock = port_.services().clock;
    DatagramSocket* socket = port_.socket();
    if (clock == nullptr || socket == nullptr) {
        over = true;
        return std::nullopt;
    }
    const std::int64_t left = deadline_ms_ - clock->now_ms();
    // With a deadline of 1000, a read at 1050 is still allowed if fewer than 256 late reads were
    // made; at 1051 the wait is over.
    if (left <= 0 && (late_reads_ >= kLateReads || -left > kLateMs)) {
        over = true;
        return std::nullopt;
    }
    if (!socket->wait_readable(std::chrono::milliseconds(0))) {
        // After the deadline only what is already queued counts.
        over = left <= 0;
        return std::nullopt;
    }
    if (left <= 0) {
        // Counted before the receive, so an attempt that yields no datagram also uses up the
        // allowance.
        ++late_reads_;
    }
    auto datagram = socket->receive();
    if (datagram) {
        port_.set_peer(datagram->from);
    }
    return datagram;
}

// Sleeps in slices and runs while_waiting before each one. With 120 ms left and no traffic, the
// sleeps are about 50, 50 and 20 ms. The clock can be used here because next_now reports the wait
// as over when there is none.
std::optional<Datagram> DatagramWait::next() {
    const Services& services = port_.services();
    for (;;) {
        bool over = false;
        if (auto datagram = next_now(over)) {
            return datagram;
        }
        if (over) {
            return std::nullopt;
        }
        if (services.while_waiting) {
            services.while_waiting();
        }
        // The hook may have closed the port, so the socket is looked up afresh; if it is gone, the
        // next pass ends the wait.
        if (port_.socket() != nullptr) {
            const std::int64_t left = deadline_ms_ - services.clock->now_ms();
            if (left > 0) {
                port_.socket()->wait_readable(
                    std::chrono::milliseconds(std::min<std::int64_t>(left, kSliceMs)));
            }
        }
    }
}

}  // namespace kv
