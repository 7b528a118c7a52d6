#include "app/demo_devices.h"

// This build has no simulator: --demo says so and the panel starts nothing.
namespace kv::ui {

struct DemoDevices::Running {};

DemoDevices::DemoDevices() = default;
DemoDevices::~DemoDevices() = default;

bool DemoDevices::available() {
    return false;
}

bool DemoDevices::start(Services&, std::string* error) {
    if (error) {
        *error = "this build has no device simulator (configured with KV_WITH_SIMULATOR=OFF)";
    }
    return false;
}

void DemoDevices::stop() {}

std::uint32_t DemoDevices::switcher_address(int) const {
    return 0;
}

std::uint32_t DemoDevices::multiviewer_address() const {
    return 0;
}

}  // namespace kv::ui
