#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "sim/bytes.h"

namespace kv::sim {

// A frame as the devices read and write it: A5 6C, the length of the whole
// frame (low byte first), device type, device number, link flag, nine zero
// bytes, command, data, the 16-bit sum of every byte before it (low byte first)
// and AE. The simulator frames with this code of its own and never with the
// panel's, so a fault in either shows up when the two meet.
namespace wire {
inline constexpr std::uint8_t kSync0 = 0xA5;
inline constexpr std::uint8_t kSync1 = 0x6C;
inline constexpr std::uint8_t kEnd = 0xAE;
inline constexpr std::size_t kLengthAt = 2;
inline constexpr std::size_t kTypeAt = 4;
inline constexpr std::size_t kNumberAt = 5;
inline constexpr std::size_t kLinkAt = 6;
inline constexpr std::size_t kCommandAt = 16;
inline constexpr std::size_t kDataAt = 17;
// The sum's two bytes and the end byte.
inline constexpr std::size_t kTrailerLength = 3;
// A frame without data.
inline constexpr std::size_t kBareLength = kDataAt + kTrailerLength;

inline constexpr std::uint8_t kNetworkLink = 1;
inline constexpr std::uint8_t kSerialLink = 0;
}  // namespace wire

// The 12 data bytes of a set-IP frame: address, mask and gateway, each first
// octet first.
using IpSettings = std::array<std::uint8_t, 12>;

// What a frame says; the reserved bytes are always zero and not kept.
struct WireFrame {
    std::uint8_t type = 0;
    std::uint8_t number = 0;
    std::uint8_t link = 0;
    std::uint8_t command = 0;
    Bytes data;

    friend bool operator==(const WireFrame&, const WireFrame&) = default;
};

// Sum of the first `count` bytes, wrapping at 65536.
std::uint16_t wire_sum(const std::uint8_t* bytes, std::size_t count);

// The frame's bytes, its length, sum and end byte worked out.
Bytes encode_frame(const WireFrame& frame);

// A frame's declared length agrees with its size, its checksum holds and it ends
// with 0xAE. Returns why not, or nothing when it is sound. The sync bytes are the
// splitter's business: it cuts frames only where they are.
std::optional<std::string> frame_fault(const Bytes& frame);

// The fields of a frame frame_fault finds sound; nothing for any other bytes.
std::optional<WireFrame> decode_frame(const Bytes& frame);

}  // namespace kv::sim
