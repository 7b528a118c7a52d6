#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kv {

// Frame layout: A5 6C, total length (LE16), device type, device number, link
// flag, nine reserved zeros, command, data, checksum (LE16 sum of every byte
// before it), AE.
namespace frame {
inline constexpr std::uint8_t kSync0 = 0xA5;
inline constexpr std::uint8_t kSync1 = 0x6C;
inline constexpr std::uint8_t kEnd = 0xAE;
inline constexpr std::size_t kLengthAt = 2;
inline constexpr std::size_t kDeviceTypeAt = 4;
inline constexpr std::size_t kDeviceNumberAt = 5;
inline constexpr std::size_t kLinkFlagAt = 6;
inline constexpr std::size_t kCommandAt = 16;
inline constexpr std::size_t kDataAt = 17;
// Head, checksum and end: the smallest frame, one without data.
inline constexpr std::size_t kMinLength = 20;
inline constexpr std::size_t kSetIpLength = 32;
}  // namespace frame

using Bytes = std::vector<std::uint8_t>;

// The header bytes a command frame takes from its target: the device record's
// type and number, and the link flag (1 network, 0 serial).
struct FrameHeader {
    std::uint8_t device_type = 0;
    std::uint8_t device_number = 0;
    std::uint8_t link_flag = 0;
};

// The 12 data bytes of the set-IP frame: address, subnet mask, gateway, each
// first octet first.
using IpSettings = std::array<std::uint8_t, 12>;

// Sum of the first `count` bytes, wrapping modulo 65536.
std::uint16_t frame_sum(const std::uint8_t* bytes, std::size_t count);

Bytes build_frame(std::uint8_t device_type, std::uint8_t device_number, std::uint8_t link_flag,
                  std::uint8_t command, const std::uint8_t* data, std::size_t data_count);

// Writes the 32-byte set-IP frame (always the network form) and returns 32.
std::size_t build_set_ip_frame(std::array<std::uint8_t, frame::kSetIpLength>& out,
                               const IpSettings& ip_settings, std::uint8_t device_type,
                               std::uint8_t device_number);

// The network acceptance test: starts A5 6C and ends AE.
bool is_frame_datagram(const std::uint8_t* buffer, std::size_t size);

struct FoundFrame {
    std::size_t position = 0;
    std::size_t length = 0;
    std::uint8_t device_type = 0;
    std::uint8_t command = 0;
};

// Finds the first complete frame, at or after `start`, whose command is a
// discovery or get-all-data reply. Every frame head it meets stores its device
// type byte into `out_device_type`. A frame still arriving is not found; a later
// call, once its bytes are in, finds it.
std::optional<FoundFrame> find_frame(const std::uint8_t* buffer, std::size_t count,
                                     std::uint8_t& out_device_type, std::size_t start = 0);

}  // namespace kv
