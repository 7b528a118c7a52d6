#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "ports/datagram_socket.h"
#include "ports/serial_port.h"
#include "traffic/traffic_record.h"

namespace kv::traffic {

// The switch between the transports and whoever wants to see their bytes. With
// no recorder set, a transport call pays for one load of a pointer: nothing is
// copied, formatted or allocated.
class Tap {
public:
    // None stops the recording. The recorder must outlive its time on the tap.
    void set_recorder(Recorder* recorder) { recorder_.store(recorder, std::memory_order_release); }
    Recorder* recorder() const { return recorder_.load(std::memory_order_acquire); }

    // Hands the bytes to the recorder, stamped with the time now.
    void seen(Recorder& recorder, Link link, Direction direction, std::string peer,
              const std::uint8_t* bytes, std::size_t count) const;

private:
    std::atomic<Recorder*> recorder_{nullptr};
};

// "192.168.1.20:7000"
std::string endpoint_text(Ipv4Endpoint endpoint);

// Makes the sockets the inner factory makes, each wrapped so the tap sees what
// it sends and receives. The inner factory and the tap must outlive it and
// every socket it made.
class TappedSocketFactory final : public DatagramSocketFactory {
public:
    TappedSocketFactory(DatagramSocketFactory& inner, const Tap& tap) : inner_(inner), tap_(tap) {}
    std::unique_ptr<DatagramSocket> create() override;

private:
    DatagramSocketFactory& inner_;
    const Tap& tap_;
};

// A serial port wrapped so the tap sees what is written to and read from it;
// the peer is the name the port was opened with. The tap must outlive it.
class TappedSerialPort final : public SerialPort {
public:
    TappedSerialPort(std::unique_ptr<SerialPort> inner, const Tap& tap)
        : inner_(std::move(inner)), tap_(tap) {}

    bool open(const std::string& name, int baud) override;
    void close() override { inner_->close(); }
    bool is_open() const override { return inner_->is_open(); }
    long long write(const std::uint8_t* bytes, std::size_t count) override;
    long long bytes_waiting() override { return inner_->bytes_waiting(); }
    long long read(std::uint8_t* buffer, std::size_t count) override;
    void purge() override { inner_->purge(); }
    bool wait_readable(std::chrono::milliseconds timeout) override {
        return inner_->wait_readable(timeout);
    }
    void set_lost_callback(std::function<void()> callback) override {
        inner_->set_lost_callback(std::move(callback));
    }

private:
    std::unique_ptr<SerialPort> inner_;
    const Tap& tap_;
    std::string name_;
};

}  // namespace kv::traffic
