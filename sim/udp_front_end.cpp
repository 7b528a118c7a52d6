/*
 * Puts a UdpEngine with a single binding and no fan-out behind the front-end interface; where()
 * asks the engine for the port, so a requested port 0 shows as the chosen one after start().
 */
#include "sim/udp_front_end.h"

#include "protocol/ipv4_text.h"

namespace kv::sim {

UdpFrontEnd::UdpFrontEnd(std::shared_ptr<Device> device, std::uint32_t address, std::uint16_t port)
    : device_(device), address_(address), engine_({{address, device}}, port, false) {}

bool UdpFrontEnd::start(std::string* error) {
    return engine_.start(error);
}
void UdpFrontEnd::stop() {
    engine_.stop();
}
bool UdpFrontEnd::running() const {
    return engine_.running();
}

std::string UdpFrontEnd::where() const {
    return "udp: " + format_ipv4(address_) + ":" + std::to_string(engine_.port());
}

}  // namespace kv::sim
