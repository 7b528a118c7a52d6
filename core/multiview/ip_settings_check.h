#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "protocol/frame.h"

namespace kv {

// The three address fields of the settings page as the operator typed them,
// checked before they go to a unit. A unit takes a set-IP frame without an
// answer, so an address it cannot use would lose it: only settings it can take
// pass. Each field is read part by part (blanks around a part are ignored,
// leading zeros are decimal), the way the fields show what was typed.
//
// - IP address: a unicast host address: not 0.x, not 127.x, not 224.x and above
//   (multicast, reserved, the limited broadcast), and neither the network's own
//   address nor its broadcast address under the mask.
// - Subnet mask: contiguous ones from the top, 255.255.255.252 at the longest
//   (a longer one leaves the unit no neighbour to be reached from), never 0.0.0.0.
// - Gateway: four numbers 0..255. 0.0.0.0 is taken: it is how a unit is told it
//   has no gateway, and the unit stays reachable on its own subnet.
struct IpSettingsCheck {
    std::optional<IpSettings> settings;  // address, mask, gateway, first part first
    std::string problem;                 // what is wrong when `settings` is empty
};

IpSettingsCheck check_ip_settings(std::string_view address, std::string_view mask,
                                  std::string_view gateway);

// The gateway the page proposes for a unit at `ip_text`: the text up to its
// last '.' with "1" after it (192.168.1.100 gives 192.168.1.1, a text without a
// '.' gives 1). A unit without an address gets no proposal: empty.
std::string default_gateway_text(std::string_view ip_text);

}  // namespace kv
