/*
 * Wraps one owned SerialPort so that callers get plain results from a missing, closed or failing
 * port. Each transfer checks that the port is open, passes the work down, then runs notice_loss,
 * because the port can close itself during the call. The name and baud rate survive that closing,
 * which lets reopen try the same port again.
 */
#include "session/serial_link.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kv {
namespace {

constexpr std::size_t kDrainChunk = 256;
// A device that never stops talking must not keep a drain going for ever.
constexpr std::size_t kDrainLimit = 64 * 1024;

}  // namespace

SerialLink::SerialLink(std::unique_ptr<SerialPort> port) {
    set_port(std::move(port));
}

SerialLink::~SerialLink() {
    close_port(500);
}

// The callback captures this link, so the link must stay at one address while it owns the port.
void SerialLink::set_port(std::unique_ptr<SerialPort> port) {
    close_port(500);
    port_ = std::move(port);
    if (port_) {
        port_->set_lost_callback([this] { notice_loss(); });
    }
}

void SerialLink::set_lost_handler(std::function<void()> handler) {
    lost_handler_ = std::move(handler);
}

bool SerialLink::open_port(const std::string& name, int baud) {
    if (!port_) {
        return false;
    }
    if (port_->is_open()) {
        port_->close();
    }
    // A lost port stays lost while it cannot be opened again under its name,
    // so the watch keeps trying; any other port starts a new story.
    if (name != port_name_) {
        lost_ = false;
    }
    if (name.empty()) {
        return false;
    }
    // Name and baud rate are recorded only on success: after a failed attempt at another name,
    // reopen still goes for the last port that opened.
    const bool opened = port_->open(name, baud);
    if (opened) {
        port_name_ = name;
        baud_ = baud;
        lost_ = false;
    }
    return opened;
}

bool SerialLink::reopen() {
    return !port_name_.empty() && open_port(port_name_, baud_);
}

void SerialLink::close_port(int wait_ms) {
    (void)wait_ms;
    // Cleared even when the port is already closed, so an explicit close also ends a loss.
    lost_ = false;
    if (port_ && port_->is_open()) {
        port_->close();
    }
}

bool SerialLink::is_open() const {
    return port_ && port_->is_open();
}

long long SerialLink::write_bytes(const std::uint8_t* bytes, std::size_t count) {
    if (!is_open() || bytes == nullptr || count == 0) {
        return 0;
    }
    const long long written = port_->write(bytes, count);
    notice_loss();
    return std::max(written, 0LL);
}

long long SerialLink::bytes_waiting() {
    if (!is_open()) {
        return -1;
    }
    const long long waiting = port_->bytes_waiting();
    notice_loss();
    // Tested again because the port may have closed during the query, which makes its count
    // meaningless.
    return is_open() ? std::max(waiting, -1LL) : -1;
}

long long SerialLink::read_bytes(std::uint8_t* buffer, std::size_t count) {
    if (!is_open() || buffer == nullptr || count == 0) {
        return 0;
    }
    const long long got = port_->read(buffer, count);
    notice_loss();
    // Keeps the result within 0 to count, so a caller can advance its buffer by it.
    return std::clamp(got, 0LL, static_cast<long long>(count));
}

bool SerialLink::wait_readable(int timeout_ms) {
    if (!is_open()) {
        return false;
    }
    const bool ready = port_->wait_readable(std::chrono::milliseconds(std::max(timeout_ms, 0)));
    notice_loss();
    return ready && is_open();
}

void SerialLink::drain_port() {
    std::array<std::uint8_t, kDrainChunk> scratch{};
    std::size_t drained = 0;
    // The limit is tested before each read, so the last chunk may pass it by up to 255 bytes. With
    // 600 bytes waiting, full reads take 256, 256 and 88.
    while (drained < kDrainLimit) {
        const long long waiting = bytes_waiting();
        if (waiting <= 0) {
            return;
        }
        const std::size_t chunk = std::min(static_cast<std::size_t>(waiting), scratch.size());
        const long long got = read_bytes(scratch.data(), chunk);
        if (got <= 0) {
            return;
        }
        drained += static_cast<std::size_t>(got);
    }
}

void SerialLink::notice_loss() {
    if (port_ && !port_->is_open()) {
        lost_ = true;
        if (lost_handler_) {
            lost_handler_();
        }
    }
}

void send_serial(SerialLink& link, const std::uint8_t* bytes, std::size_t count) {
    if (link.is_open()) {
        link.write_bytes(bytes, count);
    }
}

}  // namespace kv
