#pragma once

#include <string>

#include "sim/request.h"

namespace kv::sim {

// One request in words, for the command log: "0x34 set window source: source 5,
// window 3", "route text \"3V1,4,8.\": input 3 to outputs 1, 4, 8", "junk (7 bytes)".
// Frames start with their command code; the header is described apart.
std::string describe_request(const Request& request);

// "to 0x82/0x03 link 1" for a frame, empty otherwise.
std::string describe_header(const Request& request);

}  // namespace kv::sim
