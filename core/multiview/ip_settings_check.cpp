/*
 * Checks the typed address, mask and gateway and packs them into one settings value, or says what
 * is wrong. The checks run in a fixed order and stop at the first problem, so the operator sees
 * one message at a time. The mask is proven well formed before the address is tested against it,
 * because that test needs its host bits.
 */
#include "multiview/ip_settings_check.h"

#include <algorithm>
#include <cstdint>

#include "protocol/ipv4_text.h"

namespace kv {
namespace {

// The longest mask that still leaves a unit two host addresses besides the
// network's own and its broadcast address.
constexpr int kLongestPrefix = 30;

// Why a unit cannot take `address` whatever its mask, or empty.
std::string address_problem(const Ipv4Octets& address) {
    const std::uint32_t a = ipv4_to_host_order(address);
    if (address[0] == 0) {
        return "The IP Address cannot start with 0.";
    }
    if (address[0] == 127) {
        return "The IP Address cannot be a loopback address (127.x.x.x).";
    }
    if (a == 0xFFFFFFFFu) {
        return "The IP Address cannot be the broadcast address 255.255.255.255.";
    }
    if (!is_unicast_destination(a, {})) {
        return "The IP Address cannot be a multicast address (224 to 239).";
    }
    if (address[0] >= 240) {
        return "The IP Address cannot be a reserved address (240 and above).";
    }
    return {};
}

int prefix_length(std::uint32_t mask) {
    int length = 0;
    while (length < 32 && (mask & (0x80000000u >> length)) != 0) {
        ++length;
    }
    return length;
}

std::string mask_problem(const Ipv4Octets& mask) {
    const std::uint32_t m = ipv4_to_host_order(mask);
    if (m == 0) {
        return "The Subnet Mask cannot be 0.0.0.0.";
    }
    const std::uint32_t host_bits = ~m;
    if ((host_bits & (host_bits + 1)) != 0) {
        return "The Subnet Mask must be ones followed by zeros, such as 255.255.255.0.";
    }
    if (prefix_length(m) > kLongestPrefix) {
        return "The Subnet Mask leaves no room for other hosts: 255.255.255.252 is the longest.";
    }
    return {};
}

std::string host_problem(const Ipv4Octets& address, const Ipv4Octets& mask) {
    const std::uint32_t host_bits = ~ipv4_to_host_order(mask);
    const std::uint32_t host = ipv4_to_host_order(address) & host_bits;
    if (host == 0) {
        return "The IP Address is the network's own address under this Subnet Mask.";
    }
    if (host == host_bits) {
        return "The IP Address is the broadcast address of its network under this Subnet Mask.";
    }
    return {};
}

}  // namespace

IpSettingsCheck check_ip_settings(std::string_view address, std::string_view mask,
                                  std::string_view gateway) {
    const Ipv4Field a = read_ipv4_field(address, "IP Address");
    if (!a.octets) {
        return {std::nullopt, a.problem};
    }
    if (std::string problem = address_problem(*a.octets); !problem.empty()) {
        return {std::nullopt, std::move(problem)};
    }
    const Ipv4Field m = read_ipv4_field(mask, "Subnet Mask");
    if (!m.octets) {
        return {std::nullopt, m.problem};
    }
    if (std::string problem = mask_problem(*m.octets); !problem.empty()) {
        return {std::nullopt, std::move(problem)};
    }
    if (std::string problem = host_problem(*a.octets, *m.octets); !problem.empty()) {
        return {std::nullopt, std::move(problem)};
    }
    const Ipv4Field g = read_ipv4_field(gateway, "Gateway");
    if (!g.octets) {
        return {std::nullopt, g.problem};
    }
    IpSettings settings{};
    // The address fills bytes 0 to 3, the mask 4 to 7 and the gateway 8 to 11.
    std::copy(a.octets->begin(), a.octets->end(), settings.begin());
    std::copy(m.octets->begin(), m.octets->end(), settings.begin() + 4);
    std::copy(g.octets->begin(), g.octets->end(), settings.begin() + 8);
    return {settings, std::string()};
}

std::string default_gateway_text(std::string_view ip_text) {
    if (ip_text.empty()) {
        return {};
    }
    const std::size_t last_dot = ip_text.rfind('.');
    if (last_dot == std::string_view::npos) {
        return "1";
    }
    // The dot is kept by the + 1. The text is not parsed, so an unfinished "10.0" gives "10.1".
    return std::string(ip_text.substr(0, last_dot + 1)) + "1";
}

}  // namespace kv
