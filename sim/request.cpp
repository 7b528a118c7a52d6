#include "sim/request.h"

#include "sim/wire_frame.h"

namespace kv::sim {

std::uint8_t link_flag_of(Link link) {
    return link == Link::network ? wire::kNetworkLink : wire::kSerialLink;
}

const char* link_name(Link link) {
    return link == Link::network ? "udp" : "serial";
}

}  // namespace kv::sim
