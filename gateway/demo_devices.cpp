/*
 * Built with KV_GATEWAY_DEMO, this runs a simulated switcher and multiviewer behind one hub and
 * makes the gateway configuration that points at them; built without it, the same class only says
 * that the demo is not available. The simulator starts first, and the hub's port is then written
 * into the configuration text, which goes through the ordinary configuration reader. The simulator
 * lives in this object, so the object has to outlive the use of the devices.
 */
#include "demo_devices.h"

#ifdef KV_GATEWAY_DEMO
#include "sim/hub.h"
#include "sim/simulator.h"
#endif

namespace kv::gateway {

#ifdef KV_GATEWAY_DEMO

// Defined ahead of the constructor and destructor because the unique_ptr in the class needs the
// complete type there.
struct DemoDevices::Running {
    sim::Simulator simulator;
};

namespace {

// The devices answer from 127.0.0.1 (the switcher) and 127.0.0.2 (the
// multiviewer) on `device_port`.
std::string demo_config(int device_port) {
    // With local_port 0, DeviceSide::open() skips its test for a port held by another program.
    return R"json({
        "switchers": [{"name": "demo-router", "ip": "127.0.0.1",
                       "model_name": "KORVELIN Matrix 8x8 (simulated)",
                       "read_back_interval_ms": 2000}],
        "multiviewers": [{"name": "demo-multiviewer", "ip": "127.0.0.2"}],
        "local_port": 0, "device_port": )json" +
           std::to_string(device_port) + R"json(,
        "tsl": {"v5_udp_port": 8900, "v5_tcp_port": 8900, "v31_udp_port": 8901,
                "screens": [{"screen": "all", "multiviewer": "demo-multiviewer"}],
                "text_tally": {"off": {"text": "White", "back": "Black"},
                               "red": {"text": "White", "back": "Red"},
                               "green": {"text": "Black", "back": "Green"}},
                "v31": {"multiviewer": "demo-multiviewer",
                        "tallies": [{"text": "White", "back": "Red"}],
                        "off": {"text": "White", "back": "Black"}}},
        "web": {"enabled": true, "port": 8080, "no_password": true}
    })json";
}

}  // namespace

DemoDevices::DemoDevices() = default;
DemoDevices::~DemoDevices() {
    if (running_) {
        running_->simulator.stop();
    }
}

bool DemoDevices::available() {
    return true;
}

std::variant<GatewayConfig, std::string> DemoDevices::start() {
    running_ = std::make_unique<Running>();
    sim::Simulator& simulator = running_->simulator;
    sim::MatrixDevice matrix;
    const char* name = "DEMO ROUTER";
    matrix.name.assign(name, name + std::char_traits<char>::length(name));
    auto switcher = simulator.add_matrix(matrix);
    auto multiviewer = simulator.add_multiviewer(sim::studio_multiviewer());
    sim::Hub& hub = simulator.add_hub({switcher, multiviewer});
    std::string error;
    if (!simulator.start(&error)) {
        // Dropped after a failed start, so the destructor finds nothing to stop.
        running_.reset();
        return "the simulated devices did not start: " + error;
    }
    auto config = read_gateway_config(demo_config(hub.port()));
    // A configuration that cannot be read leaves the simulator running until the destructor stops
    // it.
    if (auto* problem = std::get_if<std::string>(&config)) {
        return "the demo's configuration: " + *problem;
    }
    return config;
}

#else

// Empty, but still a complete type for the unique_ptr to destroy.
struct DemoDevices::Running {};

DemoDevices::DemoDevices() = default;
DemoDevices::~DemoDevices() = default;

bool DemoDevices::available() {
    return false;
}

std::variant<GatewayConfig, std::string> DemoDevices::start() {
    return std::string("this build has no simulator: --demo is not available");
}

#endif

}  // namespace kv::gateway
