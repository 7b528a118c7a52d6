#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/device.h"
#include "sim/front_end.h"
#include "sim/udp_engine.h"

namespace kv::sim {

// Many devices on loopback for tests of the search: device k (0-based) answers
// from 127.0.0.(k+1), all on one port. A socket bound to 127.0.0.x gets no
// broadcast, so the panel under test sends its "broadcast" to 127.0.0.1: the
// hub takes a discovery there and every device answers from its own address.
// Anything else sent to 127.0.0.(k+1) reaches device k alone.
class Hub : public FrontEnd {
public:
    static constexpr std::size_t kMaxDevices = 254;

    // Port 0 takes a free port; port() tells which.
    Hub(std::vector<std::shared_ptr<Device>> devices, std::uint16_t port = 0);

    // N matrix switchers numbered 1..N, named "<name><k>", sharing one log.
    static std::vector<std::shared_ptr<Device>> make_matrices(
        std::size_t count, const std::shared_ptr<CommandLog>& log,
        const MatrixDevice& pattern = MatrixDevice{});

    static std::uint32_t address_of(std::size_t index) { return 0x7F000001u + index; }

    bool start(std::string* error) override;
    void stop() override;
    bool running() const override;
    std::string where() const override;

    std::uint16_t port() const { return engine_.port(); }
    const std::vector<std::shared_ptr<Device>>& devices() const { return devices_; }

private:
    static std::vector<UdpEngine::Binding> bindings_for(
        const std::vector<std::shared_ptr<Device>>& devices);

    std::vector<std::shared_ptr<Device>> devices_;
    UdpEngine engine_;
};

}  // namespace kv::sim
