/*
 * Builds command frames and finds replies in received bytes. Both builders put the data into a
 * zeroed buffer first and then call seal_frame, which adds the head, checksum and end byte. On the
 * receiving side, is_frame_datagram tests a whole datagram by its marks, while find_frame searches
 * a buffer that may hold stray bytes or part of a frame.
 */
#include "protocol/frame.h"

#include <algorithm>

#include "protocol/commands.h"

namespace kv {
namespace {

// Low byte first: 0x0120 is stored as 20 01.
void put_le16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

// Head and trailer around data already in place; the buffer is zero-filled.
void seal_frame(std::uint8_t* f, std::size_t length, std::uint8_t device_type,
                std::uint8_t device_number, std::uint8_t link_flag, std::uint8_t command) {
    f[0] = frame::kSync0;
    f[1] = frame::kSync1;
    put_le16(f + frame::kLengthAt, static_cast<std::uint16_t>(length));
    f[frame::kDeviceTypeAt] = device_type;
    f[frame::kDeviceNumberAt] = device_number;
    f[frame::kLinkFlagAt] = link_flag;
    f[frame::kCommandAt] = command;
    // Must follow every other field and the data, since the sum covers them all. In a 20-byte
    // frame it adds bytes 0 to 16, goes into 17 and 18, and leaves 19 for the end byte.
    put_le16(f + length - 3, frame_sum(f, length - 3));
    f[length - 1] = frame::kEnd;
}

bool is_wanted_reply(std::uint8_t command) {
    return command == command::kDiscovery || command == command::kGetAllData;
}

}  // namespace

std::uint16_t frame_sum(const std::uint8_t* bytes, std::size_t count) {
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        sum = static_cast<std::uint16_t>(sum + bytes[i]);
    }
    return sum;
}

Bytes build_frame(std::uint8_t device_type, std::uint8_t device_number, std::uint8_t link_flag,
                  std::uint8_t command, const std::uint8_t* data, std::size_t data_count) {
    // The minimum already counts head, checksum and end, so 12 data bytes give a frame of 32.
    const std::size_t length = frame::kMinLength + data_count;
    Bytes f(length, 0);
    if (data_count > 0) {
        std::copy_n(data, data_count, f.begin() + frame::kDataAt);
    }
    seal_frame(f.data(), length, device_type, device_number, link_flag, command);
    return f;
}

std::size_t build_set_ip_frame(std::array<std::uint8_t, frame::kSetIpLength>& out,
                               const IpSettings& ip_settings, std::uint8_t device_type,
                               std::uint8_t device_number) {
    // Clears what the caller's array held; seal_frame does not write the reserved bytes, yet they
    // count in the checksum.
    out.fill(0);
    std::copy(ip_settings.begin(), ip_settings.end(), out.begin() + frame::kDataAt);
    seal_frame(out.data(), out.size(), device_type, device_number, link_flag::kNetwork,
               command::kSetIp);
    return out.size();
}

bool is_frame_datagram(const std::uint8_t* buffer, std::size_t size) {
    // The size tests come before each access, so an empty or one-byte datagram is refused without
    // reading past its end.
    return size > 0 && buffer[0] == frame::kSync0 && size > 1 && buffer[1] == frame::kSync1 &&
           buffer[size - 1] == frame::kEnd;
}

std::optional<FoundFrame> find_frame(const std::uint8_t* buffer, std::size_t count,
                                     std::uint8_t& out_device_type, std::size_t start) {
    std::size_t i = start;
    while (i < count) {
        // A head starts at s only when A5 is followed by 6C; anything else moves
        // on by one byte, so A5 A5 6C still finds the head at the second A5.
        const std::size_t s = i;
        if (buffer[s] != frame::kSync0 || s + 1 >= count || buffer[s + 1] != frame::kSync1) {
            ++i;
            continue;
        }
        if (s + 3 >= count) {
            break;  // the length has not arrived yet
        }
        // Low byte first: 20 00 in hex gives 32 + 256 * 0 = 32.
        const std::size_t declared = buffer[s + 2] + 256u * buffer[s + 3];
        if (s + frame::kDeviceTypeAt < count) {
            out_device_type = buffer[s + frame::kDeviceTypeAt];
        }
        // The minimum length keeps the command byte inside the frame, and the comparison with
        // count - s keeps the end byte inside the buffer.
        const bool complete = declared >= frame::kMinLength && declared <= count - s &&
                              buffer[s + declared - 1] == frame::kEnd;
        if (!complete) {
            // Moves on one byte, not by the declared length, which may come from a chance A5 6C; a
            // real head could lie within that span.
            i = s + 1;
            continue;
        }
        const std::uint8_t command = buffer[s + frame::kCommandAt];
        if (is_wanted_reply(command)) {
            return FoundFrame{s, declared, buffer[s + frame::kDeviceTypeAt], command};
        }
        // A complete frame with another command is passed over by its 17 head bytes only, so the
        // search goes on through its data.
        i = s + frame::kDataAt;
    }
    return std::nullopt;
}

}  // namespace kv
