/*
 * Holds the devices and the front ends that serve them, with one mutex guarding both lists and the
 * running flag. Devices built here share one log, and front ends take shared pointers to devices.
 * start and stop keep the mutex while they walk the front ends, so the list cannot change under
 * them.
 */
#include "sim/simulator.h"

namespace kv::sim {

Simulator::Simulator() : log_(std::make_shared<CommandLog>()) {}

Simulator::~Simulator() {
    stop();
}

std::shared_ptr<Device> Simulator::add_device(DeviceState state) {
    auto device = std::make_shared<Device>(std::move(state), log_);
    std::lock_guard lock(mutex_);
    devices_.push_back(device);
    return device;
}

UdpFrontEnd& Simulator::add_udp(std::shared_ptr<Device> device, std::uint32_t address,
                                std::uint16_t port) {
    auto front = std::make_unique<UdpFrontEnd>(std::move(device), address, port);
    // The object lives on the heap and the vector moves only its pointer, so this reference
    // outlasts later additions. The device is not entered in devices_; add_device and add_hub do
    // that.
    UdpFrontEnd& ref = *front;
    std::lock_guard lock(mutex_);
    front_ends_.push_back(std::move(front));
    return ref;
}

PtyFrontEnd& Simulator::add_pty(std::shared_ptr<Device> device, std::string link_path) {
    auto front = std::make_unique<PtyFrontEnd>(std::move(device), std::move(link_path));
    PtyFrontEnd& ref = *front;
    std::lock_guard lock(mutex_);
    front_ends_.push_back(std::move(front));
    return ref;
}

Hub& Simulator::add_hub(std::vector<std::shared_ptr<Device>> devices, std::uint16_t port) {
    std::lock_guard lock(mutex_);
    for (const auto& d : devices) {
        // Devices match by pointer, not by content. One listed twice in the argument is entered
        // once, since its second round finds the first.
        bool known = false;
        for (const auto& mine : devices_)
            known = known || mine == d;
        if (!known)
            devices_.push_back(d);
    }
    auto front = std::make_unique<Hub>(std::move(devices), port);
    Hub& ref = *front;
    front_ends_.push_back(std::move(front));
    return ref;
}

bool Simulator::start(std::string* error) {
    std::lock_guard lock(mutex_);
    for (auto& front : front_ends_) {
        if (front->running()) {
            continue;
        }
        // One failure stops every front end, even those already running before this call, so stop
        // also reaches front ends that have not started.
        if (!front->start(error)) {
            for (auto& other : front_ends_)
                other->stop();
            running_ = false;
            return false;
        }
    }
    running_ = true;
    return true;
}

void Simulator::stop() {
    std::lock_guard lock(mutex_);
    for (auto& front : front_ends_) {
        front->stop();
    }
    running_ = false;
}

bool Simulator::running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

std::vector<std::shared_ptr<Device>> Simulator::devices() const {
    std::lock_guard lock(mutex_);
    return devices_;
}

std::vector<FrontEnd*> Simulator::front_ends() const {
    std::lock_guard lock(mutex_);
    std::vector<FrontEnd*> out;
    for (const auto& f : front_ends_)
        out.push_back(f.get());
    return out;
}

}  // namespace kv::sim
