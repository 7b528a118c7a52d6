#pragma once

#include <cstdint>
#include <vector>

namespace kv::sim {

using Bytes = std::vector<std::uint8_t>;

}  // namespace kv::sim
