#pragma once

#include <cstddef>
#include <cstdint>

#include <optional>

#include "protocol/matrix_texts.h"

namespace kv {

// Route read-back reply: command 0x52 at byte 16, the inputs of outputs 1..8 at
// bytes 18..25; 29 bytes in all as the switcher sends it.
namespace route_reply {
inline constexpr std::size_t kRoutesAt = 18;
inline constexpr std::size_t kLength = 29;
// The fewest bytes that hold every byte the panel reads.
inline constexpr std::size_t kMinUsable = kRoutesAt + 8;
}  // namespace route_reply

// True for a reply the panel takes: long enough to hold the routes and carrying
// the read-back command. Nothing else (checksum, header) is examined.
bool is_route_reply(const std::uint8_t* bytes, std::size_t count);

// The reply's routes as they are, values outside 1..8 included (they mean "none
// reported" and leave the key's picture alone); none for bytes that are not a
// route reply.
std::optional<MatrixRow> parse_route_reply(const std::uint8_t* bytes, std::size_t count);

}  // namespace kv
