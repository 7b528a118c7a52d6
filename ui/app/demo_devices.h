#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ports/services.h"

namespace kv::ui {

// Simulated devices for a machine without hardware: four matrix switchers that
// answer on loopback addresses 127.0.0.1..4, and a multiviewer reached on a
// pseudo-terminal and also at 127.0.0.5. Points the panel's network link at
// them. The panel's own rules decide what a search lists: over the network
// only the switchers, as with real devices.
class DemoDevices {
public:
    static constexpr int kSwitchers = 4;

    DemoDevices();
    ~DemoDevices();
    DemoDevices(const DemoDevices&) = delete;
    DemoDevices& operator=(const DemoDevices&) = delete;

    // False when this build has no simulator.
    static bool available();

    // False (with the reason) when the devices could not be started.
    bool start(Services& services, std::string* error);
    void stop();

    // The multiviewer's serial line ("/dev/pts/N"), known once started.
    std::string serial_line() const { return serial_line_; }
    // Where the devices answer on the network (host byte order) and on which port.
    std::uint32_t switcher_address(int index) const;
    std::uint32_t multiviewer_address() const;
    std::uint16_t device_port() const { return device_port_; }

private:
    struct Running;
    std::unique_ptr<Running> running_;
    std::string serial_line_;
    std::uint16_t device_port_ = 0;
};

}  // namespace kv::ui
