#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "gateway/gateway_config.h"

namespace kv::gateway {

// --demo: a simulated switcher and multiviewer on this machine, and the
// configuration that serves them on loopback (router protocol 9990, TSL 8900 and
// 8901, the web panel on 8080 without a password), for trying the gateway
// without hardware.
class DemoDevices {
public:
    DemoDevices();
    ~DemoDevices();
    DemoDevices(const DemoDevices&) = delete;
    DemoDevices& operator=(const DemoDevices&) = delete;

    // False when this build has no simulator.
    static bool available();
    // Starts the devices; the configuration for them, or why they did not start.
    std::variant<GatewayConfig, std::string> start();

private:
    struct Running;
    std::unique_ptr<Running> running_;
};

}  // namespace kv::gateway
