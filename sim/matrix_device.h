#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "sim/request.h"
#include "sim/wire_frame.h"

namespace kv::sim {

// Route read-back reply: 29 bytes, the input carried by outputs 1..8 at bytes 18..25.
namespace route_reply {
inline constexpr std::size_t kLength = 29;
inline constexpr std::size_t kRoutesAt = 18;
}  // namespace route_reply

// An 8-input, 8-output matrix switcher as it looks from the wire.
struct MatrixDevice {
    std::uint8_t type = 0x82;
    std::uint8_t number = 1;
    Bytes name = {'M', 'A', 'T', 'R', 'I', 'X'};
    // routes[j]: the input (1..8) that output j+1 carries.
    std::array<std::uint8_t, 8> routes = {1, 2, 3, 4, 5, 6, 7, 8};
    // Address, mask and gateway as the last set-IP frame gave them.
    IpSettings ip_settings = {192, 168, 1, 10, 255, 255, 255, 0, 192, 168, 1, 1};

    friend bool operator==(const MatrixDevice&, const MatrixDevice&) = default;
};

Bytes build_route_reply(const MatrixDevice& device, Link link);

// Applies one routing text ("3V1,4,8.", "3All.", "All#."). Returns why it was
// refused, or an empty string when the routes changed.
std::string apply_routing_text(MatrixDevice& device, std::string_view text);

// One request in, the routes changed and the reply out (possibly none).
Handled handle_request(MatrixDevice& device, const Request& request, Link link);

}  // namespace kv::sim
