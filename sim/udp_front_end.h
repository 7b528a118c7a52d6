#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sim/device.h"
#include "sim/front_end.h"
#include "sim/udp_engine.h"

namespace kv::sim {

// One device on one UDP address and port (0.0.0.0:7000 unless told). The socket
// takes broadcasts, shares its port (SO_REUSEADDR) and answers each sender.
class UdpFrontEnd : public FrontEnd {
public:
    static constexpr std::uint16_t kDefaultPort = 7000;

    // `address` in host order; port 0 takes a free port, port() tells which.
    UdpFrontEnd(std::shared_ptr<Device> device, std::uint32_t address = 0,
                std::uint16_t port = kDefaultPort);

    bool start(std::string* error) override;
    void stop() override;
    bool running() const override;
    std::string where() const override;

    std::uint32_t address() const { return address_; }
    std::uint16_t port() const { return engine_.port(); }
    const std::shared_ptr<Device>& device() const { return device_; }

private:
    std::shared_ptr<Device> device_;
    std::uint32_t address_;
    UdpEngine engine_;
};

}  // namespace kv::sim
