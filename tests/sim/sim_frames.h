#pragma once

#include <cstdint>
#include <vector>

#include "protocol/frame.h"

namespace kv::sim::test {

inline Bytes frame_of(std::uint8_t type, std::uint8_t number, std::uint8_t link,
                      std::uint8_t command, std::vector<std::uint8_t> data = {}) {
    return build_frame(type, number, link, command, data.data(), data.size());
}

// The panel's discovery request, network (link 1) or serial (link 0).
inline Bytes discovery_request(std::uint8_t link = 1) {
    return frame_of(0x81, 0xFF, link, 0xFF);
}

}  // namespace kv::sim::test
