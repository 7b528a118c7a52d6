#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "gateway/tsl_mapping.h"

namespace kv::gateway {

// One device the gateway holds a session for: on the network by address, or on
// a serial port.
struct DeviceConfig {
    std::string name;
    std::uint32_t address = 0;  // host order; 0 with a serial port
    std::string serial_port;    // empty on the network
    int baud = 9600;
    std::uint8_t type = 0;
    std::uint8_t number = 1;
};

struct SwitcherConfig {
    DeviceConfig device;
    int router_port = 9990;
    std::string model_name = "KORVELIN Matrix 8x8";
    bool verified_takes = false;
    int read_back_interval_ms = 5000;  // 0: never
    // The panel's input names to start from, once: its input-names.json and the
    // key the panel keeps this switcher under ("address:192.168.1.50", or
    // "name:STUDIO number:1"). Empty: none.
    std::string panel_names_file;
    std::string panel_names_key;
};

struct TslConfig {
    int v5_udp_port = 0;  // 0: not served
    int v5_tcp_port = 0;
    int v31_udp_port = 0;
    LabelMap map;
};

// The web panel: off unless enabled. A password is needed as soon as it
// listens beyond this host, unless the configuration waives it in so many words.
struct WebConfig {
    bool enabled = false;
    std::vector<std::uint32_t> listen{0x7F000001};  // 127.0.0.1
    int port = 8080;
    // "pbkdf2-sha256$ITERATIONS$SALT_BASE64$HASH_BASE64"; empty: no password.
    std::string password_hash;
    bool no_password = false;
    // The names the page may be reached under (the Host and Origin checks);
    // the listen addresses are allowed always.
    std::vector<std::string> host_names;
    std::string page_dir;  // empty: the installed page
};

// Who may connect: a network and its prefix length.
struct ClientNetwork {
    std::uint32_t address = 0;
    int prefix = 32;
    bool contains(std::uint32_t host) const;
};

struct GatewayConfig {
    std::vector<SwitcherConfig> switchers;
    std::vector<DeviceConfig> multiviewers;
    std::vector<std::uint32_t> listen{0x7F000001};  // 127.0.0.1
    std::vector<ClientNetwork> clients{{0x7F000000, 8}};
    int local_port = 7000;
    int device_port = 7000;
    std::uint32_t broadcast = 0xFFFFFFFF;
    int max_clients = 64;
    std::size_t max_line = 512;
    std::size_t max_block_lines = 256;
    std::string state_file;  // empty: labels are not kept across restarts
    TslConfig tsl;
    WebConfig web;
};

// The configuration from its JSON text (comments allowed), or what is wrong
// with it, naming the field ("switchers[0].ip: not an IPv4 address").
std::variant<GatewayConfig, std::string> read_gateway_config(std::string_view text);

}  // namespace kv::gateway
