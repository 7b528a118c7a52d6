#include "protocol/route_reply.h"

#include <algorithm>

#include "protocol/commands.h"

namespace kv {

bool is_route_reply(const std::uint8_t* bytes, std::size_t count) {
    return bytes != nullptr && count >= route_reply::kMinUsable &&
           bytes[frame::kCommandAt] == command::kRouteReadBack;
}

std::optional<MatrixRow> parse_route_reply(const std::uint8_t* bytes, std::size_t count) {
    if (!is_route_reply(bytes, count)) {
        return std::nullopt;
    }
    MatrixRow routes{};
    std::copy_n(bytes + route_reply::kRoutesAt, routes.size(), routes.begin());
    return routes;
}

}  // namespace kv
