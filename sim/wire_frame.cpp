#include "sim/wire_frame.h"

#include <cstdio>

namespace kv::sim {
namespace {

std::uint8_t low_byte(std::size_t value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

std::uint8_t high_byte(std::size_t value) {
    return static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

unsigned le16_at(const Bytes& bytes, std::size_t at) {
    return bytes[at] + 256u * bytes[at + 1];
}

}  // namespace

std::uint16_t wire_sum(const std::uint8_t* bytes, std::size_t count) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        sum = (sum + bytes[i]) & 0xFFFFu;
    }
    return static_cast<std::uint16_t>(sum);
}

Bytes encode_frame(const WireFrame& frame) {
    const std::size_t length = wire::kBareLength + frame.data.size();
    Bytes out;
    out.reserve(length);
    out.push_back(wire::kSync0);
    out.push_back(wire::kSync1);
    out.push_back(low_byte(length));
    out.push_back(high_byte(length));
    out.push_back(frame.type);
    out.push_back(frame.number);
    out.push_back(frame.link);
    out.resize(wire::kCommandAt, 0x00);
    out.push_back(frame.command);
    out.insert(out.end(), frame.data.begin(), frame.data.end());
    const std::uint16_t sum = wire_sum(out.data(), out.size());
    out.push_back(low_byte(sum));
    out.push_back(high_byte(sum));
    out.push_back(wire::kEnd);
    return out;
}

std::optional<std::string> frame_fault(const Bytes& frame) {
    char text[96];
    if (frame.size() < wire::kBareLength) {
        std::snprintf(text, sizeof text, "too short: %zu bytes", frame.size());
        return std::string(text);
    }
    const std::size_t declared = le16_at(frame, wire::kLengthAt);
    if (declared != frame.size()) {
        std::snprintf(text, sizeof text, "declared length %zu, %zu bytes came", declared,
                      frame.size());
        return std::string(text);
    }
    if (frame.back() != wire::kEnd) {
        return std::string("no end byte");
    }
    const std::size_t sum_at = frame.size() - wire::kTrailerLength;
    const unsigned stated = le16_at(frame, sum_at);
    const unsigned sum = wire_sum(frame.data(), sum_at);
    if (stated != sum) {
        std::snprintf(text, sizeof text, "bad checksum %04X, expected %04X", stated, sum);
        return std::string(text);
    }
    return std::nullopt;
}

std::optional<WireFrame> decode_frame(const Bytes& f) {
    if (frame_fault(f)) {
        return std::nullopt;
    }
    return WireFrame{f[wire::kTypeAt], f[wire::kNumberAt], f[wire::kLinkAt], f[wire::kCommandAt],
                     Bytes(f.begin() + wire::kDataAt, f.end() - wire::kTrailerLength)};
}

}  // namespace kv::sim
