#pragma once

#include <cstdint>
#include <vector>

namespace kv {

// What the machine's own interfaces say about the network.
class NetworkInfo {
public:
    virtual ~NetworkInfo() = default;
    // Directed broadcast addresses of the local IPv4 subnets, host byte order.
    virtual std::vector<std::uint32_t> local_broadcast_addresses() = 0;
};

}  // namespace kv
