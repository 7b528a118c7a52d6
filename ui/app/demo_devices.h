#pragma once

#include <memory>
#include <string>

#include "app/services.h"

namespace kv::sim {
class Simulator;
}

namespace kv::ui {

// Simulated devices for a machine without hardware: matrix switchers that
// answer on loopback addresses 127.0.0.1..4 and a multiviewer on a
// pseudo-terminal (and at 127.0.0.5). Points the panel's network link at them.
class DemoDevices {
public:
    DemoDevices();
    ~DemoDevices();

    // False (with the reason) when the devices could not be started.
    bool start(Services& services, std::string* error);
    std::string serial_line() const { return serial_line_; }

private:
    std::unique_ptr<sim::Simulator> simulator_;
    std::string serial_line_;
};

}  // namespace kv::ui
