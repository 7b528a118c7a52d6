#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/command_log.h"
#include "sim/device.h"
#include "sim/front_end.h"
#include "sim/hub.h"
#include "sim/pty_front_end.h"
#include "sim/udp_front_end.h"

namespace kv::sim {

// Owns a set of devices, the front ends that reach them and the log they share.
// Tests build one, start() it, let the panel talk to it from its own thread, read
// the log and the device states, and stop() it (the destructor stops it too).
class Simulator {
public:
    Simulator();
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    const std::shared_ptr<CommandLog>& log() const { return log_; }

    std::shared_ptr<Device> add_device(DeviceState state);
    std::shared_ptr<Device> add_matrix(MatrixDevice state = {}) { return add_device(state); }
    std::shared_ptr<Device> add_multiviewer(MultiviewerDevice state = {}) {
        return add_device(state);
    }

    // Front ends; the references stay valid for the simulator's life. Added while
    // running, a front end starts when start() is called again.
    UdpFrontEnd& add_udp(std::shared_ptr<Device> device, std::uint32_t address = 0,
                         std::uint16_t port = UdpFrontEnd::kDefaultPort);
    PtyFrontEnd& add_pty(std::shared_ptr<Device> device, std::string link_path = {});
    // N devices (added to the simulator too) answering from 127.0.0.1..N.
    Hub& add_hub(std::vector<std::shared_ptr<Device>> devices, std::uint16_t port = 0);

    // Starts every front end not yet running; on a failure stops them all again.
    bool start(std::string* error = nullptr);
    void stop();
    bool running() const;

    std::vector<std::shared_ptr<Device>> devices() const;
    std::vector<FrontEnd*> front_ends() const;

private:
    std::shared_ptr<CommandLog> log_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Device>> devices_;
    std::vector<std::unique_ptr<FrontEnd>> front_ends_;
    bool running_ = false;
};

}  // namespace kv::sim
