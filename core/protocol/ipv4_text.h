#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

using Ipv4Octets = std::array<std::uint8_t, 4>;

// Four decimal numbers 0..255 joined by dots, nothing else. Leading zeros are
// decimal ("010" is ten), never octal.
std::optional<Ipv4Octets> parse_ipv4_strict(std::string_view text);

std::uint32_t ipv4_to_host_order(const Ipv4Octets& octets);
Ipv4Octets ipv4_octets(std::uint32_t host_order);
std::string format_ipv4(std::uint32_t host_order);

// True for an address a command may be sent to: not 0.0.0.0, not multicast,
// not the limited broadcast, not the broadcast address of a local subnet.
bool is_unicast_destination(std::uint32_t host_order,
                            const std::vector<std::uint32_t>& local_broadcasts);

}  // namespace kv

namespace kv {

// An address field as the operator filled it in, read part by part: blanks
// around a part are ignored (a masked field shows an empty part as blanks),
// leading zeros are decimal. `problem` says what is wrong, naming the field as
// `name`, when `octets` is empty.
struct Ipv4Field {
    std::optional<Ipv4Octets> octets;
    std::string problem;
};

Ipv4Field read_ipv4_field(std::string_view typed, const std::string& name);

// What the operator typed as a device's new address, read part by part (blanks
// around a part are ignored, leading zeros are decimal). `problem` says what is
// wrong when `address` is empty.
struct NewDeviceAddress {
    std::optional<Ipv4Octets> address;
    std::string problem;
};

NewDeviceAddress check_new_device_address(std::string_view typed);

}  // namespace kv
