/*
 * Builds the discovery reply and applies the checks that the device handlers run on a request
 * frame. A handler calls frame_fault first, because addressed_to reads the device type and number
 * without testing the size. data_count then tells a set command how many data bytes it may read.
 */
#include "sim/frame_rules.h"

#include <cstdio>

#include "protocol/commands.h"

namespace kv::sim {

Bytes build_discovery_reply(std::uint8_t type, std::uint8_t number, const Bytes& name, Link link) {
    Bytes data;
    data.reserve(1 + name.size() + 3);
    data.push_back(0x00);
    data.insert(data.end(), name.begin(), name.end());
    data.insert(data.end(), std::begin(kNameMarker), std::end(kNameMarker));
    return build_frame(type, number, link_flag_of(link), command::kDiscovery, data.data(),
                       data.size());
}

std::optional<std::string> frame_fault(const Bytes& frame) {
    char text[96];
    if (frame.size() < frame::kMinLength) {
        std::snprintf(text, sizeof text, "too short: %zu bytes", frame.size());
        return std::string(text);
    }
    // Low byte first: 9D 02 gives 157 + 512 = 669.
    const std::size_t declared = frame[2] + 256u * frame[3];
    if (declared != frame.size()) {
        std::snprintf(text, sizeof text, "declared length %zu, %zu bytes came", declared,
                      frame.size());
        return std::string(text);
    }
    if (frame.back() != frame::kEnd) {
        return std::string("no end byte");
    }
    // The checksum sits low byte first in the two bytes before the end byte and covers what
    // precedes it; the size test above keeps n - 3 from wrapping.
    const std::size_t n = frame.size();
    const unsigned stated = frame[n - 3] + 256u * frame[n - 2];
    const unsigned sum = frame_sum(frame.data(), n - 3);
    if (stated != sum) {
        std::snprintf(text, sizeof text, "bad checksum %04X, expected %04X", stated, sum);
        return std::string(text);
    }
    return std::nullopt;
}

bool addressed_to(const Bytes& frame, std::uint8_t type, std::uint8_t number) {
    const std::uint8_t t = frame[frame::kDeviceTypeAt];
    const std::uint8_t n = frame[frame::kDeviceNumberAt];
    return (t == type && n == number) || (t == 0 && n == 0);
}

std::size_t data_count(const Bytes& frame) {
    return frame.size() >= frame::kMinLength ? frame.size() - frame::kMinLength : 0;
}

}  // namespace kv::sim
