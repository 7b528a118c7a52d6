#include "protocol/route_reply.h"

#include <algorithm>

#include "protocol/commands.h"

namespace kv {

bool is_route_reply(const std::uint8_t* bytes, std::size_t count) {
    return bytes != nullptr && count >= route_reply::kMinUsable &&
           bytes[frame::kCommandAt] == command::kRouteReadBack;
}

bool apply_route_reply(MainState& state, const std::uint8_t* bytes, std::size_t count) {
    if (!is_route_reply(bytes, count)) {
        return false;
    }
    std::copy_n(bytes + route_reply::kRoutesAt, state.m_matrix_status.size(),
                state.m_matrix_status.begin());
    return true;
}

}  // namespace kv
