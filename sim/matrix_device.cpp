/*
 * Plays a matrix switcher: handle_request takes one request, changes the device's routes or IP
 * settings, and returns a reply or a note telling why nothing was done. Routing texts go to
 * apply_routing_text, while frames are checked, decoded and then matched by command. The functions
 * take no lock, so callers must not share a device between threads without one.
 */
#include "sim/matrix_device.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "protocol/commands.h"
#include "sim/frame_rules.h"

namespace kv::sim {
namespace {

constexpr int kPorts = 8;

// A decimal number 1..8 at the front of `text`; advances past it.
std::optional<std::uint8_t> take_port(std::string_view& text) {
    std::size_t digits = 0;
    int value = 0;
    // Stopping after three digits keeps value at 999 or less, so it cannot overflow. Leading zeros
    // count as digits: "008" is port 8.
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9' && digits < 3) {
        value = value * 10 + (text[digits] - '0');
        ++digits;
    }
    // On failure the view is left as it was; only a valid port moves it on.
    if (digits == 0 || value < 1 || value > kPorts) {
        return std::nullopt;
    }
    text.remove_prefix(digits);
    return static_cast<std::uint8_t>(value);
}

Handled ignored(std::string note) {
    return Handled{{}, std::move(note)};
}

}  // namespace

Bytes build_route_reply(const MatrixDevice& device, Link link) {
    WireFrame reply{device.type, device.number, link_flag_of(link), command::kRouteReadBack,
                    Bytes(route_reply::kLength - wire::kBareLength, 0x00)};
    // kRoutesAt counts from the start of the frame, but the data field starts at kDataAt, hence
    // the subtraction.
    std::copy(device.routes.begin(), device.routes.end(),
              reply.data.begin() + (route_reply::kRoutesAt - wire::kDataAt));
    return encode_frame(reply);
}

std::string apply_routing_text(MatrixDevice& device, std::string_view text) {
    if (text == "All#.") {
        for (int j = 0; j < kPorts; ++j) {
            device.routes[j] = static_cast<std::uint8_t>(j + 1);
        }
        return {};
    }
    std::string_view rest = text;
    const auto input = take_port(rest);
    if (!input) {
        return "no input number 1..8";
    }
    if (rest == "All.") {
        device.routes.fill(*input);
        return {};
    }
    if (rest.empty() || rest.front() != 'V') {
        return "neither \"V\" nor \"All.\" after the input";
    }
    rest.remove_prefix(1);
    // Outputs are collected first and routed only once the closing "." is found, so "3V1,9." is
    // refused without moving output 1. From routes 1 to 8, "3V1,4,8." gives 3, 2, 3, 3, 5, 6, 7,
    // 3. A repeated output does no harm.
    std::vector<std::uint8_t> outputs;
    for (;;) {
        const auto output = take_port(rest);
        if (!output) {
            return "an output is not a number 1..8";
        }
        outputs.push_back(*output);
        if (rest == ".") {
            break;
        }
        if (rest.empty() || rest.front() != ',') {
            return "outputs must be separated by \",\" and end with \".\"";
        }
        rest.remove_prefix(1);
    }
    for (std::uint8_t output : outputs) {
        device.routes[output - 1] = *input;
    }
    return {};
}

Handled handle_request(MatrixDevice& device, const Request& request, Link link) {
    if (request.kind == RequestKind::junk) {
        return ignored("not a request");
    }
    if (request.kind == RequestKind::text) {
        const std::string_view text(reinterpret_cast<const char*>(request.bytes.data()),
                                    request.bytes.size());
        // An accepted text yields an empty note, so the result looks the same as that of an
        // applied set command: no reply and no complaint.
        return ignored(apply_routing_text(device, text));
    }
    if (auto fault = frame_fault(request.bytes)) {
        return ignored(*fault);
    }
    // The optional is dereferenced unchecked, which relies on frame_fault having turned away each
    // frame that decode_frame cannot read.
    const WireFrame f = *decode_frame(request.bytes);
    const std::uint8_t command = f.command;
    // Discovery goes to everybody; the panel sends the route read-back with a
    // fixed 0x82 / 0x01 whatever the switcher's own number.
    if (command == command::kDiscovery) {
        return Handled{build_discovery_reply(device.type, device.number, device.name, link), {}};
    }
    if (command == command::kRouteReadBack) {
        return Handled{build_route_reply(device, link), {}};
    }
    if (!addressed_to(f, device.type, device.number)) {
        return ignored("addressed to another device");
    }
    if (command == command::kSetIp) {
        if (f.data.size() < device.ip_settings.size()) {
            return ignored("set-IP frame too short");
        }
        std::copy_n(f.data.begin(), device.ip_settings.size(), device.ip_settings.begin());
        return {};
    }
    return ignored("not a matrix switcher command");
}

}  // namespace kv::sim
