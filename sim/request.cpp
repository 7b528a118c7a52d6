/*
 * Turns a link into its reply flag or fixed name; anything but network counts as serial.
 */
#include "sim/request.h"

#include "protocol/commands.h"

namespace kv::sim {

std::uint8_t link_flag_of(Link link) {
    return link == Link::network ? link_flag::kNetwork : link_flag::kSerial;
}

const char* link_name(Link link) {
    return link == Link::network ? "udp" : "serial";
}

}  // namespace kv::sim
