/*
 * Builds the discovery request and cuts device names out of a reply. Both readers take their cut
 * points from marker_positions, which alone checks the bounds, and differ only in using every
 * marker or the last.
 */
#include "protocol/discovery.h"

#include "protocol/commands.h"

namespace kv {
namespace {

constexpr std::size_t kNameAt = 18;
constexpr char kMarker = '-';

// Positions p of markers: bytes p and p+2 are '-', both inside the data field
// (which ends at length - 4).
std::vector<std::size_t> marker_positions(const std::uint8_t* frame, std::size_t length) {
    std::vector<std::size_t> positions;
    // Keeps length - 4 from wrapping on a short reply. The shortest reply with room for a marker
    // has 24 bytes: last_data is 20, so p = 18 fits.
    if (length < frame::kMinLength + 3) {
        return positions;
    }
    const std::size_t last_data = length - 4;
    for (std::size_t p = kNameAt; p + 2 <= last_data; ++p) {
        if (frame[p] == kMarker && frame[p + 2] == kMarker) {
            positions.push_back(p);
        }
    }
    return positions;
}

std::string name_up_to(const std::uint8_t* frame, std::size_t marker) {
    return std::string(reinterpret_cast<const char*>(frame) + kNameAt, marker - kNameAt);
}

}  // namespace

Bytes build_discovery_request(std::uint8_t link_flag) {
    return build_frame(device_type::kMatrix81, 0xFF, link_flag, command::kDiscovery, nullptr, 0);
}

std::vector<std::string> discovery_names(const std::uint8_t* frame, std::size_t length) {
    std::vector<std::string> names;
    for (std::size_t p : marker_positions(frame, length)) {
        names.push_back(name_up_to(frame, p));
    }
    return names;
}

std::optional<std::string> serial_discovery_name(const std::uint8_t* frame, std::size_t length) {
    const auto positions = marker_positions(frame, length);
    if (positions.empty()) {
        return std::nullopt;
    }
    // Taking the last marker keeps a name whole when it holds the same pattern itself.
    return name_up_to(frame, positions.back());
}

}  // namespace kv
