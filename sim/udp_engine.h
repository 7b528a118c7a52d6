#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sim/device.h"
#include "sim/poll_support.h"

namespace kv::sim {

// UDP sockets on one port, one per device, served by one thread. A request is
// answered from the socket it came in on, to its sender. With `fan_out`, a
// discovery request that reaches the first socket is answered by every device
// from its own socket, as a broadcast would be.
class UdpEngine {
public:
    struct Binding {
        std::uint32_t address = 0;  // host order
        std::shared_ptr<Device> device;
    };

    UdpEngine(std::vector<Binding> bindings, std::uint16_t port, bool fan_out);
    ~UdpEngine();
    UdpEngine(const UdpEngine&) = delete;
    UdpEngine& operator=(const UdpEngine&) = delete;

    // Port 0 takes a free port for the first socket and the same for the others.
    bool start(std::string* error);
    void stop();
    bool running() const { return thread_.joinable(); }
    std::uint16_t port() const { return port_; }
    const std::vector<Binding>& bindings() const { return bindings_; }

private:
    void run();
    void receive_on(std::size_t index);
    void answer(std::size_t index, const Request& request, std::uint32_t peer_address,
                std::uint16_t peer_port);
    void close_sockets();

    std::vector<Binding> bindings_;
    std::uint16_t port_;
    bool fan_out_;
    std::vector<int> sockets_;
    WakePipe wake_;
    TimedQueue sends_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace kv::sim
