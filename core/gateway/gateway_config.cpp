/*
 * Reads the gateway's JSON settings into a GatewayConfig, or returns one sentence naming the first
 * field found wrong. Small typed readers fetch a member, supply the default when it is absent and
 * throw Bad with the field's dotted path; read_gateway_config catches Bad, so its caller gets a
 * value either way. Objects are checked for unknown keys before their fields are read, so a
 * misspelt setting is refused instead of quietly taking its default. The devices are read first,
 * because the name checks and the tsl section refer to them.
 */
#include "gateway/gateway_config.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "backup/field_text.h"
#include "protocol/commands.h"
#include "protocol/ipv4_text.h"

namespace kv::gateway {
namespace {

using nlohmann::json;

// A problem, with the path of the field it is in.
struct Bad {
    std::string what;
};

// Builds the dotted path used in messages: `tsl` and `v31` give `tsl.v31`, and at the root, where
// the path is empty, the key stands alone.
std::string at(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}

// The list of known keys is separate from the code that reads them, so a new setting must be added
// in both places or it is refused here.
void expect_keys(const json& object, const std::string& path, std::set<std::string> known) {
    for (const auto& [key, value] : object.items()) {
        if (!known.count(key)) {
            throw Bad{at(path, key) + ": not a setting the gateway knows"};
        }
    }
}

// Null only when the key is absent. A JSON null is present, so the typed readers refuse it instead
// of taking the default; colours() alone treats it as left out. The pointer leads into the
// document and lives as long as that does.
const json* member(const json& object, const std::string& key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Both limits are inclusive, and they are what keeps the callers' casts to narrower types from
// losing anything. The fallback is returned without a range check. A number written with a
// fraction, such as 9600.0, is refused because the JSON library stores it as a float.
long long integer(const json& object, const std::string& path, const std::string& key,
                  long long low, long long high, long long fallback) {
    const json* v = member(object, key);
    if (!v) {
        return fallback;
    }
    if (!v->is_number_integer() || v->get<long long>() < low || v->get<long long>() > high) {
        throw Bad{at(path, key) + ": a whole number " + std::to_string(low) + ".." +
                  std::to_string(high)};
    }
    return v->get<long long>();
}

std::string text(const json& object, const std::string& path, const std::string& key,
                 std::string fallback) {
    const json* v = member(object, key);
    if (!v) {
        return fallback;
    }
    if (!v->is_string()) {
        throw Bad{at(path, key) + ": a text"};
    }
    return v->get<std::string>();
}

bool flag(const json& object, const std::string& path, const std::string& key, bool fallback) {
    const json* v = member(object, key);
    if (!v) {
        return fallback;
    }
    if (!v->is_boolean()) {
        throw Bad{at(path, key) + ": true or false"};
    }
    return v->get<bool>();
}

// The result is in host order, so the first octet sits in the top byte; is_loopback and
// ClientNetwork::contains rely on that.
std::uint32_t address(const std::string& value, const std::string& path) {
    const auto octets = parse_ipv4_strict(value);
    if (!octets) {
        throw Bad{path + ": not an IPv4 address"};
    }
    return ipv4_to_host_order(*octets);
}

const json& array_of(const json& object, const std::string& key, const std::string& path) {
    // Static because the function returns a reference, which must outlive the call. Callers cannot
    // tell an absent list from an empty one by the result, so where that matters they ask member()
    // first.
    static const json empty = json::array();
    const json* v = member(object, key);
    if (!v) {
        return empty;
    }
    if (!v->is_array()) {
        throw Bad{at(path, key) + ": a list"};
    }
    return *v;
}

void expect_object(const json& v, const std::string& path) {
    if (!v.is_object()) {
        throw Bad{path + ": an object"};
    }
}

// Shared by switchers and multiviewers. The keys in `more_keys` are merely let through here;
// reading them is up to the caller.
DeviceConfig read_device(const json& v, const std::string& path, std::uint8_t default_type,
                         const std::set<std::string>& more_keys) {
    expect_object(v, path);
    std::set<std::string> keys{"name", "ip", "serial", "baud", "type", "number"};
    keys.insert(more_keys.begin(), more_keys.end());
    expect_keys(v, path, keys);
    DeviceConfig d;
    d.name = text(v, path, "name", "");
    if (d.name.empty()) {
        throw Bad{at(path, "name") + ": every device needs a name"};
    }
    const std::string ip = text(v, path, "ip", "");
    d.serial_port = text(v, path, "serial", "");
    // True when both are empty and also when both are given, so one comparison refuses either
    // case.
    if (ip.empty() == d.serial_port.empty()) {
        throw Bad{path + ": name the device by \"ip\" or by \"serial\", one of them"};
    }
    if (!ip.empty()) {
        d.address = address(ip, at(path, "ip"));
    }
    d.baud = static_cast<int>(integer(v, path, "baud", 1200, 115200, 9600));
    d.type = static_cast<std::uint8_t>(integer(v, path, "type", 0, 255, default_type));
    d.number = static_cast<std::uint8_t>(integer(v, path, "number", 0, 255, 1));
    return d;
}

// Absent or null means no colours. Once the object is there, both names are looked up, so giving
// only one does not fall back to a default for the other.
std::optional<UmdColours> colours(const json& object, const std::string& key,
                                  const std::string& path) {
    const json* v = member(object, key);
    if (!v || v->is_null()) {
        return std::nullopt;
    }
    const std::string here = at(path, key);
    expect_object(*v, here);
    expect_keys(*v, here, {"text", "back"});
    auto one = [&](const char* which) {
        const std::string name = text(*v, here, which, "");
        const auto code = backup::colour_of_text(name);
        if (!code) {
            throw Bad{at(here, which) + ": a colour (" + backup::colour_names() + ")"};
        }
        return *code;
    };
    // Braces evaluate from left to right, so when both names are wrong, the message is about
    // `text`.
    return UmdColours{one("text"), one("back")};
}

// Needs the finished list of multiviewers, because the routes and the v31 section name their
// target and an unknown name is refused here.
TslConfig read_tsl(const json& v, const std::vector<DeviceConfig>& multiviewers) {
    const std::string path = "tsl";
    expect_object(v, path);
    expect_keys(v, path,
                {"v5_udp_port", "v5_tcp_port", "v31_udp_port", "screens", "text_tally", "v31"});
    TslConfig t;
    t.v5_udp_port = static_cast<int>(integer(v, path, "v5_udp_port", 0, 65535, 0));
    t.v5_tcp_port = static_cast<int>(integer(v, path, "v5_tcp_port", 0, 65535, 0));
    t.v31_udp_port = static_cast<int>(integer(v, path, "v31_udp_port", 0, 65535, 0));
    // Names are compared exactly. A `multiviewer` left out arrives as an empty text and is refused
    // as well, since read_device lets no device through without a name.
    auto known = [&](const std::string& name, const std::string& where) {
        for (const DeviceConfig& m : multiviewers) {
            if (m.name == name) {
                return;
            }
        }
        throw Bad{where + ": no multiviewer is called \"" + name + "\""};
    };
    const json& screens = array_of(v, "screens", path);
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const std::string here = path + ".screens[" + std::to_string(i) + "]";
        expect_object(screens[i], here);
        expect_keys(screens[i], here, {"screen", "multiviewer", "index_offset"});
        ScreenRoute route;
        const json* screen = member(screens[i], "screen");
        // An absent screen or the text `all` leaves route.screen at its initial value. Any other
        // text goes on to integer(), which refuses it as not a whole number.
        if (screen && !(screen->is_string() && screen->get<std::string>() == "all")) {
            route.screen =
                static_cast<std::uint16_t>(integer(screens[i], here, "screen", 0, 65534, 0));
        }
        route.multiviewer = text(screens[i], here, "multiviewer", "");
        known(route.multiviewer, at(here, "multiviewer"));
        route.index_offset =
            static_cast<int>(integer(screens[i], here, "index_offset", 0, 65534, 0));
        t.map.screens.push_back(route);
    }
    if (const json* tally = member(v, "text_tally")) {
        const std::string here = at(path, "text_tally");
        expect_object(*tally, here);
        expect_keys(*tally, here, {"off", "red", "green", "amber"});
        // The four places are positional: off, red, green, amber. A section that is present
        // replaces the whole set, so a colour it leaves out ends up as none.
        t.map.text_tally = {colours(*tally, "off", here), colours(*tally, "red", here),
                            colours(*tally, "green", here), colours(*tally, "amber", here)};
    }
    if (const json* v31 = member(v, "v31")) {
        const std::string here = at(path, "v31");
        expect_object(*v31, here);
        expect_keys(*v31, here, {"multiviewer", "address_offset", "tallies", "off"});
        t.map.v31_multiviewer = text(*v31, here, "multiviewer", "");
        known(t.map.v31_multiviewer, at(here, "multiviewer"));
        t.map.v31_offset = static_cast<int>(integer(*v31, here, "address_offset", 0, 126, 0));
        const json& tallies = array_of(*v31, "tallies", here);
        // Checked before the loop writes, which keeps k within 0..3 for tallies 1..4.
        if (tallies.size() > 4) {
            throw Bad{at(here, "tallies") + ": at most 4, for tallies 1..4"};
        }
        for (std::size_t k = 0; k < tallies.size(); ++k) {
            // colours() looks its value up by key, so the list element is wrapped in an object
            // with one key. A null in the list thereby leaves that tally without colours, which
            // lets a later one be set alone.
            const json holder{{"t", tallies[k]}};
            t.map.v31_tallies[k] =
                colours(holder, "t", at(here, "tallies[" + std::to_string(k) + "]"));
        }
        t.map.v31_off = colours(*v31, "off", here);
    }
    return t;
}

std::vector<std::uint32_t> addresses(const json& object, const std::string& key,
                                     const std::string& path) {
    std::vector<std::uint32_t> out;
    const json& list = array_of(object, key, path);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string here = at(path, key) + "[" + std::to_string(i) + "]";
        if (!list[i].is_string()) {
            throw Bad{here + ": an IPv4 address"};
        }
        out.push_back(address(list[i].get<std::string>(), here));
    }
    // An absent key ends here just like an empty list, so read_web calls this only when the key is
    // present and otherwise keeps its default.
    if (out.empty()) {
        throw Bad{at(path, key) + ": at least one address (127.0.0.1 for this host only)"};
    }
    return out;
}

bool is_base64(std::string_view text) {
    // Needed because all_of is true for an empty range, which would let an empty part of a hash
    // pass.
    if (text.empty()) {
        return false;
    }
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '+' || c == '/' || c == '=';
    });
}

// Only the shape: the gateway itself checks a password against it.
bool is_password_hash(const std::string& hash) {
    const std::string prefix = "pbkdf2-sha256$";
    if (hash.rfind(prefix, 0) != 0) {
        return false;
    }
    std::vector<std::string> parts;
    std::size_t start = prefix.size();
    // Each turn takes the piece up to the next '$'; the piece after the last one has no '$' behind
    // it and is added after the loop. A well-formed hash gives three: a number and two base64
    // texts.
    for (std::size_t end; (end = hash.find('$', start)) != std::string::npos; start = end + 1) {
        parts.push_back(hash.substr(start, end - start));
    }
    parts.push_back(hash.substr(start));
    // The order of these tests matters: std::stol runs only on one to eight digits, so it can
    // neither throw on other text nor overflow. A count of 999 is refused, 1000 passes.
    if (parts.size() != 3 || parts[0].empty() || parts[0].size() > 8 ||
        parts[0].find_first_not_of("0123456789") != std::string::npos ||
        std::stol(parts[0]) < 1000) {
        return false;
    }
    return is_base64(parts[1]) && is_base64(parts[2]);
}

// A dotted IPv4 address passes as well, being digits and dots. A ':' is not in the set, which is
// what refuses a name with a port.
bool is_host_name(const std::string& name) {
    if (name.empty() || name.size() > 253 || name.front() == '.' || name.front() == '-') {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '-';
    });
}

bool is_loopback(std::uint32_t address) {
    // The whole 127 block counts, not one address: 0x7F000001 shifted right by 24 is 127.
    return (address >> 24) == 127;
}

WebConfig read_web(const json& v) {
    const std::string path = "web";
    expect_object(v, path);
    expect_keys(
        v, path,
        {"enabled", "listen", "port", "password_hash", "no_password", "host_names", "page_dir"});
    WebConfig w;
    w.enabled = flag(v, path, "enabled", false);
    // Without the key the list that WebConfig starts with is kept, and the check of addresses at
    // the end applies to it just the same.
    if (member(v, "listen")) {
        w.listen = addresses(v, "listen", path);
    }
    w.port = static_cast<int>(integer(v, path, "port", 1, 65535, 8080));
    w.password_hash = text(v, path, "password_hash", "");
    if (!w.password_hash.empty() && !is_password_hash(w.password_hash)) {
        throw Bad{at(path, "password_hash") +
                  ": not a password hash (make one with korvelin-gateway --hash-password)"};
    }
    w.no_password = flag(v, path, "no_password", false);
    if (w.no_password && !w.password_hash.empty()) {
        throw Bad{at(path, "no_password") + ": true, and a password_hash too: one of them"};
    }
    const json& names = array_of(v, "host_names", path);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string here = path + ".host_names[" + std::to_string(i) + "]";
        if (!names[i].is_string() || !is_host_name(names[i].get<std::string>())) {
            throw Bad{here + ": a host name or address, without a port (\"panel.studio.lan\")"};
        }
        w.host_names.push_back(names[i].get<std::string>());
    }
    w.page_dir = text(v, path, "page_dir", "");
    // One address outside the loopback block is enough, even if the others are inside it.
    const bool beyond_host = !std::all_of(w.listen.begin(), w.listen.end(), is_loopback);
    // Applies only when the page is enabled, so a section that is switched off may lack a
    // password. The checks on single fields above run in either case.
    if (w.enabled && beyond_host && w.password_hash.empty() && !w.no_password) {
        throw Bad{at(path, "listen") +
                  ": an address beyond this host needs a password_hash (or \"no_password\": true)"};
    }
    return w;
}

ClientNetwork client_network(const std::string& value, const std::string& path) {
    const auto slash = value.find('/');
    ClientNetwork n;
    // Without a slash the position is npos and substr takes the whole text; the prefix then keeps
    // its initial value. Host bits are not cleared here, since contains() masks both sides.
    n.address = address(value.substr(0, slash), path);
    if (slash != std::string::npos) {
        const std::string bits = value.substr(slash + 1);
        // At most two digits reach std::stoi, so it cannot throw, and only then is the value
        // compared with 32. A prefix written with three digits, such as `/024`, is refused for its
        // length.
        if (bits.empty() || bits.size() > 2 ||
            bits.find_first_not_of("0123456789") != std::string::npos || std::stoi(bits) > 32) {
            throw Bad{path + ": a prefix length 0..32 after the /"};
        }
        n.prefix = std::stoi(bits);
    }
    return n;
}

// Fills the configuration in an order that later steps need: devices, then the check of their
// names, then the sections that refer to them, and last the ports, which may be given or derived.
GatewayConfig read(const json& root) {
    expect_object(root, "the configuration");
    expect_keys(
        root, "",
        {"switchers", "multiviewers", "listen", "clients", "local_port", "device_port", "broadcast",
         "max_clients", "max_line_bytes", "max_block_lines", "state_file", "tsl", "web"});
    GatewayConfig c;
    const json& switchers = array_of(root, "switchers", "");
    for (std::size_t i = 0; i < switchers.size(); ++i) {
        const std::string here = "switchers[" + std::to_string(i) + "]";
        SwitcherConfig s;
        s.device = read_device(switchers[i], here, device_type::kMatrix82,
                               {"router_port", "model_name", "verified_takes",
                                "read_back_interval_ms", "input_labels_from_panel"});
        // The default follows the place in the list: the first switcher gets 9990, the third 9992,
        // whether or not those before it name a port of their own.
        s.router_port = static_cast<int>(
            integer(switchers[i], here, "router_port", 1, 65535, 9990 + static_cast<long long>(i)));
        s.model_name = text(switchers[i], here, "model_name", s.model_name);
        s.verified_takes = flag(switchers[i], here, "verified_takes", false);
        s.read_back_interval_ms = static_cast<int>(
            integer(switchers[i], here, "read_back_interval_ms", 0, 3'600'000, 5000));
        // integer() can only check one unbroken range, so the gap from 1 to 499 is refused
        // separately: 0 and 500 pass, 499 does not.
        if (s.read_back_interval_ms != 0 && s.read_back_interval_ms < 500) {
            throw Bad{at(here, "read_back_interval_ms") + ": 0 (never) or at least 500"};
        }
        if (const json* panel = member(switchers[i], "input_labels_from_panel")) {
            const std::string where = at(here, "input_labels_from_panel");
            expect_object(*panel, where);
            expect_keys(*panel, where, {"file", "key"});
            s.panel_names_file = text(*panel, where, "file", "");
            if (s.panel_names_file.empty()) {
                throw Bad{at(where, "file") + ": the panel's input-names.json"};
            }
            // A switcher given by address gets a key made from that address. One without an
            // address has no such default, so its section must name the key itself.
            const std::string by_address =
                s.device.address != 0 ? "address:" + format_ipv4(s.device.address) : "";
            s.panel_names_key = text(*panel, where, "key", by_address);
            if (s.panel_names_key.empty()) {
                throw Bad{at(where, "key") + ": the key the panel keeps this switcher under"};
            }
        }
        c.switchers.push_back(s);
    }
    const json& multiviewers = array_of(root, "multiviewers", "");
    for (std::size_t i = 0; i < multiviewers.size(); ++i) {
        c.multiviewers.push_back(
            read_device(multiviewers[i], "multiviewers[" + std::to_string(i) + "]", 0xA1, {}));
    }
    // One set serves both lists, so a multiviewer cannot share a name with a switcher either.
    // Unique names also make the lookup by name in read_tsl unambiguous.
    std::set<std::string> names;
    for (const auto& s : c.switchers) {
        if (!names.insert(s.device.name).second) {
            throw Bad{"switchers: two devices are called \"" + s.device.name + "\""};
        }
    }
    for (const auto& m : c.multiviewers) {
        if (!names.insert(m.name).second) {
            throw Bad{"multiviewers: two devices are called \"" + m.name + "\""};
        }
    }
    // A list that is given replaces the default one instead of adding to it, hence the clear;
    // without the key the default stays.
    if (member(root, "listen")) {
        c.listen.clear();
        const json& listen = array_of(root, "listen", "");
        for (std::size_t i = 0; i < listen.size(); ++i) {
            const std::string here = "listen[" + std::to_string(i) + "]";
            if (!listen[i].is_string()) {
                throw Bad{here + ": an IPv4 address"};
            }
            c.listen.push_back(address(listen[i].get<std::string>(), here));
        }
        if (c.listen.empty()) {
            throw Bad{"listen: at least one address (127.0.0.1 for this host only)"};
        }
    }
    // As with listen, a given list replaces the default. An empty one is accepted here, though,
    // and leaves no networks at all.
    if (member(root, "clients")) {
        c.clients.clear();
        const json& clients = array_of(root, "clients", "");
        for (std::size_t i = 0; i < clients.size(); ++i) {
            const std::string here = "clients[" + std::to_string(i) + "]";
            if (!clients[i].is_string()) {
                throw Bad{here + ": a network, \"192.168.1.0/24\""};
            }
            c.clients.push_back(client_network(clients[i].get<std::string>(), here));
        }
    }
    c.local_port = static_cast<int>(integer(root, "", "local_port", 0, 65535, 7000));
    c.device_port = static_cast<int>(integer(root, "", "device_port", 1, 65535, 7000));
    c.broadcast = address(text(root, "", "broadcast", "255.255.255.255"), "broadcast");
    c.max_clients = static_cast<int>(integer(root, "", "max_clients", 1, 1024, 64));
    c.max_line = static_cast<std::size_t>(integer(root, "", "max_line_bytes", 64, 65536, 512));
    c.max_block_lines =
        static_cast<std::size_t>(integer(root, "", "max_block_lines", 8, 4096, 256));
    c.state_file = text(root, "", "state_file", "");
    if (const json* tsl = member(root, "tsl")) {
        c.tsl = read_tsl(*tsl, c.multiviewers);
    }
    if (const json* web = member(root, "web")) {
        c.web = read_web(*web);
    }
    // Compares given and default ports together: if the first switcher asks for 9991, it collides
    // with the default of the second, and the configuration is refused.
    std::set<int> ports;
    for (const auto& s : c.switchers) {
        if (!ports.insert(s.router_port).second) {
            throw Bad{"switchers: two router listeners on port " + std::to_string(s.router_port)};
        }
    }
    return c;
}

}  // namespace

bool ClientNetwork::contains(std::uint32_t host) const {
    // Shifting a 32-bit value by 32 is undefined, so prefix 0 is handled apart; its mask of 0
    // matches every host. A prefix of 24 shifts by 8 and gives 0xFFFFFF00.
    const std::uint32_t mask = prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - prefix);
    return (host & mask) == (address & mask);
}

std::variant<GatewayConfig, std::string> read_gateway_config(std::string_view text) {
    // With exceptions off, a syntax error comes back as a discarded value, which is tested next.
    // Valid JSON that is not an object passes that test and is refused by read().
    const json root = json::parse(text, nullptr, /*allow_exceptions=*/false,
                                  /*ignore_comments=*/true);
    if (root.is_discarded()) {
        return std::string("not JSON (comments are allowed, trailing commas are not)");
    }
    // Only Bad is caught. The readers therefore check a value's type before calling get, whose own
    // exception on a wrong type would pass through to the caller.
    try {
        return read(root);
    } catch (const Bad& bad) {
        return bad.what;
    }
}

}  // namespace kv::gateway
