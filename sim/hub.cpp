/*
 * Puts a set of devices on consecutive loopback addresses and leaves the network traffic to one
 * UDP engine. The constructor pairs each device with the address for its index, start() checks the
 * count before it starts the engine, and stop() and running() pass straight through.
 * make_matrices() can supply the devices.
 */
#include "sim/hub.h"

#include "protocol/ipv4_text.h"

namespace kv::sim {

// Bindings come from the member, since the parameter has been moved from by then; devices_ must
// stay declared before engine_.
Hub::Hub(std::vector<std::shared_ptr<Device>> devices, std::uint16_t port)
    : devices_(std::move(devices)), engine_(bindings_for(devices_), port, true) {}

std::vector<UdpEngine::Binding> Hub::bindings_for(
    const std::vector<std::shared_ptr<Device>>& devices) {
    std::vector<UdpEngine::Binding> bindings;
    for (std::size_t k = 0; k < devices.size(); ++k) {
        bindings.push_back({address_of(k), devices[k]});
    }
    return bindings;
}

std::vector<std::shared_ptr<Device>> Hub::make_matrices(std::size_t count,
                                                        const std::shared_ptr<CommandLog>& log,
                                                        const MatrixDevice& pattern) {
    std::vector<std::shared_ptr<Device>> devices;
    for (std::size_t k = 1; k <= count; ++k) {
        // Each turn copies the pattern afresh, so MATRIX becomes MATRIX1, then MATRIX2.
        MatrixDevice m = pattern;
        m.number = static_cast<std::uint8_t>(k);
        const std::string suffix = std::to_string(k);
        m.name.insert(m.name.end(), suffix.begin(), suffix.end());
        devices.push_back(std::make_shared<Device>(m, log));
    }
    return devices;
}

bool Hub::start(std::string* error) {
    // Index 253, the last allowed, gets 127.0.0.254.
    if (devices_.empty() || devices_.size() > kMaxDevices) {
        if (error)
            *error = "a hub holds 1 to 254 devices";
        return false;
    }
    return engine_.start(error);
}

void Hub::stop() {
    engine_.stop();
}
bool Hub::running() const {
    return engine_.running();
}

std::string Hub::where() const {
    return "hub: " + format_ipv4(address_of(0)) + ".." +
           format_ipv4(address_of(devices_.size() - 1)) + " port " + std::to_string(engine_.port());
}

}  // namespace kv::sim
