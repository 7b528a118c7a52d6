/*
 * Holds the discovery reply and the address test that both kinds of device share in their
 * handle_request functions.
 */
#include "sim/frame_rules.h"

#include "protocol/commands.h"

namespace kv::sim {

Bytes build_discovery_reply(std::uint8_t type, std::uint8_t number, const Bytes& name, Link link) {
    WireFrame reply{type, number, link_flag_of(link), command::kDiscovery, {}};
    reply.data.reserve(1 + name.size() + sizeof kNameMarker);
    // This zero byte precedes the name, so "MATRIX" gives 1 + 6 + 3 = 10 data bytes.
    reply.data.push_back(0x00);
    reply.data.insert(reply.data.end(), name.begin(), name.end());
    reply.data.insert(reply.data.end(), std::begin(kNameMarker), std::end(kNameMarker));
    return encode_frame(reply);
}

bool addressed_to(const WireFrame& frame, std::uint8_t type, std::uint8_t number) {
    return (frame.type == type && frame.number == number) || (frame.type == 0 && frame.number == 0);
}

}  // namespace kv::sim
