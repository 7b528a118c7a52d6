#include "app/demo_devices.h"

#include <vector>

#include "sim/hub.h"
#include "sim/pty_front_end.h"
#include "sim/simulator.h"

namespace kv::ui {

struct DemoDevices::Running {
    sim::Simulator simulator;
};

namespace {

// The multiviewer answers after the switchers, at the next loopback address.
constexpr int kMultiviewerSlot = DemoDevices::kSwitchers;

sim::MultiviewerDevice demo_multiviewer() {
    sim::MultiviewerDevice m = sim::studio_multiviewer();
    // A layout with room for the labels, so the preview shows what the pages set.
    m.window_count = 9;
    return m;
}

}  // namespace

DemoDevices::DemoDevices() = default;

DemoDevices::~DemoDevices() {
    stop();
}

bool DemoDevices::available() {
    return true;
}

bool DemoDevices::start(Services& services, std::string* error) {
    stop();
    running_ = std::make_unique<Running>();
    sim::Simulator& simulator = running_->simulator;

    std::vector<std::shared_ptr<sim::Device>> on_lan;
    const char* names[kSwitchers] = {"STUDIO A", "STUDIO B", "MCR", "EDIT SUITE"};
    std::uint8_t number = 1;
    for (const char* name : names) {
        sim::MatrixDevice m;
        m.number = number++;
        m.name.assign(name, name + std::char_traits<char>::length(name));
        on_lan.push_back(simulator.add_matrix(m));
    }
    // One multiviewer on two links: the serial line, and the LAN beside the switchers.
    std::shared_ptr<sim::Device> multiviewer = simulator.add_multiviewer(demo_multiviewer());
    on_lan.push_back(multiviewer);
    sim::Hub& hub = simulator.add_hub(on_lan);
    sim::PtyFrontEnd& line = simulator.add_pty(multiviewer);
    if (!simulator.start(error)) {
        running_.reset();
        return false;
    }
    device_port_ = hub.port();
    serial_line_ = line.slave_path();
    services.udp.broadcast_address = sim::Hub::address_of(0);
    services.udp.device_port = device_port_;
    services.extra_serial_ports.push_back(serial_line_);
    return true;
}

void DemoDevices::stop() {
    if (running_) {
        running_->simulator.stop();
        running_.reset();
    }
}

std::uint32_t DemoDevices::switcher_address(int index) const {
    return sim::Hub::address_of(static_cast<std::size_t>(index));
}

std::uint32_t DemoDevices::multiviewer_address() const {
    return sim::Hub::address_of(kMultiviewerSlot);
}

}  // namespace kv::ui
