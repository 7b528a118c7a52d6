#include "app/demo_devices.h"

#include <vector>

#include "sim/hub.h"
#include "sim/pty_front_end.h"
#include "sim/simulator.h"

namespace kv::ui {

DemoDevices::DemoDevices() : simulator_(std::make_unique<sim::Simulator>()) {}

DemoDevices::~DemoDevices() {
    simulator_->stop();
}

bool DemoDevices::start(Services& services, std::string* error) {
    std::vector<std::shared_ptr<sim::Device>> switchers;
    const char* names[] = {"STUDIO A", "STUDIO B", "MCR", "EDIT SUITE"};
    std::uint8_t number = 1;
    for (const char* name : names) {
        sim::MatrixDevice m;
        m.number = number++;
        m.name.assign(name, name + std::char_traits<char>::length(name));
        switchers.push_back(simulator_->add_matrix(m));
    }
    // The multiviewer answers on the serial line, and on the LAN too (127.0.0.5),
    // where the search lists it once the operator asks for multiviewers there.
    auto unit = simulator_->add_multiviewer();
    std::vector<std::shared_ptr<sim::Device>> on_lan = switchers;
    on_lan.push_back(unit);
    sim::Hub& hub = simulator_->add_hub(on_lan);
    sim::PtyFrontEnd& line = simulator_->add_pty(unit);
    if (!simulator_->start(error)) {
        return false;
    }
    services.udp.broadcast_address = sim::Hub::address_of(0);
    services.udp.device_port = hub.port();
    serial_line_ = line.slave_path();
    services.extra_serial_ports.push_back(serial_line_);
    return true;
}

}  // namespace kv::ui
