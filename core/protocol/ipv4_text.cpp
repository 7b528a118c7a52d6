/*
 * Converts IPv4 addresses between dotted text, four octets and a 32-bit number with the first
 * octet in the top byte, and judges which addresses are usable. There are two readers: a strict
 * one that gives an address or nothing, and a forgiving one for typed fields that explains each
 * refusal. The check for a new device address runs the forgiving reader first and passes its
 * message through, then applies its own range rules to the octets.
 */
#include "protocol/ipv4_text.h"

#include <algorithm>
#include <cstdio>

namespace kv {

std::optional<Ipv4Octets> parse_ipv4_strict(std::string_view text) {
    Ipv4Octets octets{};
    std::size_t part = 0;
    std::size_t digits = 0;
    unsigned value = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            // The limit on digits keeps value at 999 or less, so it cannot overflow, and it also
            // refuses padded forms such as "0001".
            if (++digits > 3) {
                return std::nullopt;
            }
            value = value * 10 + static_cast<unsigned>(c - '0');
        } else if (c == '.') {
            // A dot must close a number, and only three dots are allowed: in "1.2.3.4." the fourth
            // dot arrives with part at 3 and the text is refused.
            if (digits == 0 || value > 255 || part == 3) {
                return std::nullopt;
            }
            octets[part++] = static_cast<std::uint8_t>(value);
            digits = 0;
            value = 0;
        } else {
            return std::nullopt;
        }
    }
    // The last number has no dot after it, so it is checked and stored here; "1.2.3." fails
    // because digits is 0.
    if (part != 3 || digits == 0 || value > 255) {
        return std::nullopt;
    }
    octets[3] = static_cast<std::uint8_t>(value);
    return octets;
}

std::uint32_t ipv4_to_host_order(const Ipv4Octets& o) {
    return (std::uint32_t{o[0]} << 24) | (std::uint32_t{o[1]} << 16) | (std::uint32_t{o[2]} << 8) |
           std::uint32_t{o[3]};
}

Ipv4Octets ipv4_octets(std::uint32_t a) {
    return {static_cast<std::uint8_t>(a >> 24), static_cast<std::uint8_t>(a >> 16),
            static_cast<std::uint8_t>(a >> 8), static_cast<std::uint8_t>(a)};
}

std::string format_ipv4(std::uint32_t host_order) {
    const Ipv4Octets o = ipv4_octets(host_order);
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", unsigned{o[0]}, unsigned{o[1]}, unsigned{o[2]},
                  unsigned{o[3]});
    return text;
}

bool is_unicast_destination(std::uint32_t a, const std::vector<std::uint32_t>& local_broadcasts) {
    const bool unspecified = a == 0;
    const bool multicast = (a >> 28) == 0xE;
    const bool limited_broadcast = a == 0xFFFFFFFFu;
    const bool subnet_broadcast =
        std::find(local_broadcasts.begin(), local_broadcasts.end(), a) != local_broadcasts.end();
    return !unspecified && !multicast && !limited_broadcast && !subnet_broadcast;
}

}  // namespace kv

namespace kv {
namespace {

std::string_view trim_blanks(std::string_view part) {
    while (!part.empty() && part.front() == ' ')
        part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ')
        part.remove_suffix(1);
    return part;
}

}  // namespace

Ipv4Field read_ipv4_field(std::string_view typed, const std::string& name) {
    const auto fails = [](std::string problem) {
        return Ipv4Field{std::nullopt, std::move(problem)};
    };
    // An empty text also lands here, since all_of is true for no characters.
    if (std::all_of(typed.begin(), typed.end(), [](char c) { return c == ' ' || c == '.'; })) {
        return fails("The " + name + " is blank.");
    }
    Ipv4Octets octets{};
    std::size_t parts = 0;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t dot = typed.find('.', begin);
        const std::string_view part =
            trim_blanks(typed.substr(begin, dot == std::string_view::npos ? dot : dot - begin));
        // Tested before the empty-part check, so "1.2.3.4." is reported as too many parts and
        // octets is never written past its end.
        if (parts == 4) {
            return fails("The " + name + " has more than four parts.");
        }
        if (part.empty()) {
            return fails("The " + name + " is incomplete: every part needs a number.");
        }
        unsigned value = 0;
        for (char c : part) {
            if (c < '0' || c > '9') {
                return fails("The " + name + " may hold only digits and dots.");
            }
            // The length test below runs with the first digit, so a long part stops before value
            // can overflow.
            value = value * 10 + static_cast<unsigned>(c - '0');
            // A field holds three digits a part; more is a typing slip, not a number.
            if (value > 255 || part.size() > 3) {
                return fails("Each part of the " + name + " must be a number from 0 to 255.");
            }
        }
        octets[parts++] = static_cast<std::uint8_t>(value);
        if (dot == std::string_view::npos) {
            break;
        }
        begin = dot + 1;
    }
    if (parts != 4) {
        return fails("The " + name + " is incomplete: it needs four parts.");
    }
    return {octets, std::string()};
}

NewDeviceAddress check_new_device_address(std::string_view typed) {
    const Ipv4Field field = read_ipv4_field(typed, "IP address");
    if (!field.octets) {
        return {std::nullopt, field.problem};
    }
    const Ipv4Octets& octets = *field.octets;
    if (octets[0] == 0) {
        return {std::nullopt, "A device cannot take an address that starts with 0."};
    }
    if (octets[0] == 127) {
        return {std::nullopt, "A device cannot take a loopback address (127.x.x.x)."};
    }
    if (octets[0] >= 224 && octets[0] <= 239) {
        return {std::nullopt, "A device cannot take a multicast address (224 to 239)."};
    }
    if (octets == Ipv4Octets{255, 255, 255, 255}) {
        return {std::nullopt, "A device cannot take the broadcast address 255.255.255.255."};
    }
    return {octets, std::string()};
}

}  // namespace kv
