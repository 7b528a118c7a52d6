#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/main_state.h"
#include "app/selected_session.h"
#include "ports/clock.h"
#include "ports/datagram_socket.h"
#include "ports/serial_port.h"
#include "ports/services.h"
#include "session/device_session.h"
#include "session/links.h"
#include "sim/device.h"
#include "sim/stream_splitter.h"
#include "support/recorders.h"

// Links that live in memory and move on a clock the test owns: a wait advances
// the clock instead of sleeping, so the logic of the long bounds (a 2 s search, a
// 5 s serial read-back) is tested in no time. The simulator's devices answer
// behind them, through their own request parsing.
namespace kv::test {

// Microseconds inside, so a receive can cost less than a millisecond.
class TestClock final : public Clock {
public:
    std::int64_t now_ms() override { return now_us_ / 1000; }
    void sleep_ms(int ms) override { advance_us(std::int64_t{std::max(ms, 0)} * 1000); }
    std::int64_t now_us() const { return now_us_; }
    void advance_us(std::int64_t us) { now_us_ += std::max<std::int64_t>(us, 0); }
    void advance_to_us(std::int64_t us) { now_us_ = std::max(now_us_, us); }

private:
    std::int64_t now_us_ = 1'000'000;
};

struct Arrival {
    std::int64_t at_us = 0;
    Datagram datagram;
};

// What the panel's sockets see of the network: datagrams it sent, datagrams that
// arrive at given times, and optionally a source that never stops.
class MemoryNetwork {
public:
    explicit MemoryNetwork(TestClock& clock) : clock_(clock) {}

    // A device at `address` (port 7000 unless told) answering what is sent to it.
    void attach(std::shared_ptr<sim::Device> device, std::uint32_t address,
                std::uint16_t port = 7000) {
        devices_.push_back({std::move(device), {address, port}});
    }

    // One datagram every `period_us` from `from`, for ever, from now on.
    void flood(Ipv4Endpoint from, Bytes bytes, std::int64_t period_us) {
        flood_ =
            Flood{from, std::move(bytes), std::max<std::int64_t>(period_us, 1), clock_.now_us()};
    }
    void stop_flood() { flood_.reset(); }

    void deliver_at(std::int64_t at_us, Datagram datagram) {
        // Most arrivals come in time order; only an earlier one needs the sort.
        const bool in_order = queue_.empty() || queue_.back().at_us <= at_us;
        queue_.push_back({at_us, std::move(datagram)});
        if (!in_order) {
            std::stable_sort(queue_.begin(), queue_.end(),
                             [](const Arrival& a, const Arrival& b) { return a.at_us < b.at_us; });
        }
    }

    // The socket side.
    void sent_to(const std::uint8_t* bytes, std::size_t count, Ipv4Endpoint to,
                 std::uint16_t local_port) {
        Bytes datagram(bytes, bytes + count);
        sent.push_back({datagram, to});
        for (auto& [device, at] : devices_) {
            const bool broadcast = to.address == 0xFFFFFFFFu;
            if ((!broadcast && at.address != to.address) || at.port != to.port) {
                continue;
            }
            sim::StreamSplitter splitter;
            auto requests = splitter.feed(datagram);
            for (auto& r : splitter.flush())
                requests.push_back(std::move(r));
            for (const auto& request : requests) {
                for (auto& d : device->respond(request, sim::Link::network)) {
                    deliver_at(clock_.now_us() + std::int64_t{d.at_ms} * 1000,
                               Datagram{std::move(d.bytes), at});
                }
            }
        }
        (void)local_port;
    }
    std::optional<std::int64_t> next_arrival_us() const {
        std::optional<std::int64_t> next;
        if (!queue_.empty())
            next = queue_.front().at_us;
        if (flood_ && (!next || flood_->next_us < *next))
            next = flood_->next_us;
        return next;
    }
    bool has_arrived() const {
        const auto next = next_arrival_us();
        return next && *next <= clock_.now_us();
    }
    std::optional<Datagram> take() {
        if (!has_arrived())
            return std::nullopt;
        clock_.advance_us(receive_cost_us);
        ++received;
        if (flood_ && (queue_.empty() || flood_->next_us < queue_.front().at_us)) {
            flood_->next_us += flood_->period_us;
            return Datagram{flood_->bytes, flood_->from};
        }
        Datagram d = std::move(queue_.front().datagram);
        queue_.pop_front();
        return d;
    }

    struct Sent {
        Bytes bytes;
        Ipv4Endpoint to;
    };
    std::vector<Sent> sent;
    std::size_t received = 0;
    // What reading one datagram costs the panel.
    std::int64_t receive_cost_us = 0;
    bool bind_fails = false;

private:
    struct Flood {
        Ipv4Endpoint from;
        Bytes bytes;
        std::int64_t period_us;
        std::int64_t next_us;
    };
    struct Attached {
        std::shared_ptr<sim::Device> device;
        Ipv4Endpoint at;
    };
    TestClock& clock_;
    std::deque<Arrival> queue_;
    std::optional<Flood> flood_;
    std::vector<Attached> devices_;
};

class MemorySocket final : public DatagramSocket {
public:
    MemorySocket(MemoryNetwork& network, TestClock& clock) : network_(network), clock_(clock) {}
    bool bind(Ipv4Endpoint local, bool) override {
        local_port_ = local.port;
        return !network_.bind_fails;
    }
    bool send_to(const std::uint8_t* bytes, std::size_t count, Ipv4Endpoint to) override {
        network_.sent_to(bytes, count, to, local_port_);
        return true;
    }
    bool wait_readable(std::chrono::milliseconds timeout) override {
        if (network_.has_arrived())
            return true;
        const std::int64_t until = clock_.now_us() + timeout.count() * 1000;
        const auto next = network_.next_arrival_us();
        clock_.advance_to_us(next && *next < until ? *next : until);
        return network_.has_arrived();
    }
    std::optional<Datagram> receive() override { return network_.take(); }

private:
    MemoryNetwork& network_;
    TestClock& clock_;
    std::uint16_t local_port_ = 0;
};

class MemorySocketFactory final : public DatagramSocketFactory {
public:
    MemorySocketFactory(MemoryNetwork& network, TestClock& clock)
        : network_(network), clock_(clock) {}
    std::unique_ptr<DatagramSocket> create() override {
        ++created;
        return std::make_unique<MemorySocket>(network_, clock_);
    }
    int created = 0;

private:
    MemoryNetwork& network_;
    TestClock& clock_;
};

// A serial line in memory: bytes the panel writes, and bytes that arrive at
// given times (a device's replies, or noise that never stops).
class MemoryLine {
public:
    explicit MemoryLine(TestClock& clock) : clock_(clock) {}

    void attach(std::shared_ptr<sim::Device> device) { device_ = std::move(device); }

    // One byte every `period_us`, for ever, from now on (a line at 115200 baud
    // carries about one byte every 87 us).
    void noise(std::uint8_t byte, std::int64_t period_us) {
        noise_ = Noise{byte, std::max<std::int64_t>(period_us, 1), clock_.now_us()};
    }

    void arrive_at(std::int64_t at_us, const Bytes& bytes) {
        const bool in_order = queue_.empty() || queue_.back().at_us <= at_us;
        for (std::uint8_t b : bytes)
            queue_.push_back({at_us, b});
        if (!in_order) {
            std::stable_sort(queue_.begin(), queue_.end(),
                             [](const Byte& a, const Byte& b) { return a.at_us < b.at_us; });
        }
    }

    void written_by_panel(const std::uint8_t* bytes, std::size_t count) {
        written.insert(written.end(), bytes, bytes + count);
        if (!device_)
            return;
        for (const auto& request : splitter_.feed(bytes, count)) {
            for (auto& d : device_->respond(request, sim::Link::serial)) {
                arrive_at(clock_.now_us() + std::int64_t{d.at_ms} * 1000, d.bytes);
            }
        }
    }
    std::size_t waiting() const {
        std::size_t n = 0;
        for (const Byte& b : queue_) {
            if (b.at_us > clock_.now_us())
                break;
            ++n;
        }
        if (noise_ && noise_->next_us <= clock_.now_us())
            n += static_cast<std::size_t>((clock_.now_us() - noise_->next_us) / noise_->period_us +
                                          1);
        return n;
    }
    std::optional<std::int64_t> next_arrival_us() const {
        std::optional<std::int64_t> next;
        if (!queue_.empty())
            next = queue_.front().at_us;
        if (noise_ && (!next || noise_->next_us < *next))
            next = noise_->next_us;
        return next;
    }
    std::size_t take(std::uint8_t* out, std::size_t count) {
        std::size_t n = 0;
        while (n < count) {
            const bool queued = !queue_.empty() && queue_.front().at_us <= clock_.now_us();
            const bool noisy = noise_ && noise_->next_us <= clock_.now_us();
            if (queued && (!noisy || queue_.front().at_us <= noise_->next_us)) {
                out[n++] = queue_.front().byte;
                queue_.pop_front();
            } else if (noisy) {
                out[n++] = noise_->byte;
                noise_->next_us += noise_->period_us;
            } else {
                break;
            }
        }
        return n;
    }
    void discard_arrived() {
        std::uint8_t scratch[256];
        while (take(scratch, sizeof scratch) > 0) {
        }
    }

    Bytes written;
    bool opened = false;
    // The adapter is out: an open port finds it gone at its next call and closes
    // itself, and no open succeeds until it is plugged back.
    bool unplugged = false;

private:
    struct Byte {
        std::int64_t at_us;
        std::uint8_t byte;
    };
    struct Noise {
        std::uint8_t byte;
        std::int64_t period_us;
        std::int64_t next_us;
    };
    TestClock& clock_;
    std::shared_ptr<sim::Device> device_;
    sim::StreamSplitter splitter_;
    std::deque<Byte> queue_;
    std::optional<Noise> noise_;
};

class MemorySerialPort final : public SerialPort {
public:
    MemorySerialPort(MemoryLine& line, TestClock& clock) : line_(line), clock_(clock) {}
    bool open(const std::string& name, int) override {
        line_.opened = !name.empty() && !line_.unplugged;
        return line_.opened;
    }
    void close() override { line_.opened = false; }
    bool is_open() const override { return line_.opened; }
    long long write(const std::uint8_t* bytes, std::size_t count) override {
        if (!usable())
            return -1;
        line_.written_by_panel(bytes, count);
        return static_cast<long long>(count);
    }
    long long bytes_waiting() override {
        return usable() ? static_cast<long long>(line_.waiting()) : -1;
    }
    long long read(std::uint8_t* buffer, std::size_t count) override {
        if (!usable())
            return -1;
        return static_cast<long long>(line_.take(buffer, count));
    }
    void purge() override { line_.discard_arrived(); }
    bool wait_readable(std::chrono::milliseconds timeout) override {
        if (!usable())
            return false;
        if (line_.waiting() > 0)
            return true;
        const std::int64_t until = clock_.now_us() + timeout.count() * 1000;
        const auto next = line_.next_arrival_us();
        clock_.advance_to_us(next && *next < until ? *next : until);
        return line_.waiting() > 0;
    }

private:
    // A pulled adapter is noticed by the call that finds it gone.
    bool usable() {
        if (line_.unplugged)
            line_.opened = false;
        return line_.opened;
    }

    MemoryLine& line_;
    TestClock& clock_;
};

// The panel's services on memory links: a test clock, a memory network and line.
class MemoryRig {
public:
    MemoryRig() {
        services.sockets = &sockets;
        services.network = &network_info;
        services.clock = &clock;
        services.messages = &messages;
        links.serial.port().set_port(std::make_unique<MemorySerialPort>(line, clock));
    }

    class NoBroadcasts final : public NetworkInfo {
    public:
        std::vector<std::uint32_t> local_broadcast_addresses() override { return {}; }
    };

    // Record 0, as a network search fills it, for a device at `address`.
    void list_device(const char* address, std::uint8_t type, std::uint8_t number) {
        state.m_eState = kModeNetwork;
        state.m_device_list_source = DeviceListSource::Network;
        state.m_device_list[0].set_address_text(address);
        state.m_device_list[0].device_type = type;
        state.m_device_list[0].device_number = number;
        state.m_found_count = 1;
        state.m_device_index = 0;
    }

    // The device a serial search finds: no address, type and number 00.
    void list_serial_device(std::uint8_t type) {
        state.m_eState = kModeSerial;
        state.m_device_list_source = DeviceListSource::Serial;
        state.m_serial_device = {};
        state.m_serial_device_type = type;
        state.m_found_count = 1;
        state.m_device_index = 0;
        links.serial.port().open_port("memory", 115200);
    }

    std::int64_t elapsed_ms(std::int64_t since_ms) { return clock.now_ms() - since_ms; }

    // The session of the device the list selects (one on no link's device
    // otherwise), made on first use.
    DeviceSession& session() { return page_session(state, sessions); }

    TestClock clock;
    MemoryNetwork network{clock};
    MemorySocketFactory sockets{network, clock};
    NoBroadcasts network_info;
    MemoryLine line{clock};
    RecordingMessages messages;
    Services services;
    Links links{services};
    DeviceSessions sessions{links};
    MainState state;
};

}  // namespace kv::test
