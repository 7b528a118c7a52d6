#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ports/ipv4_endpoint.h"
#include "sim/bytes.h"
#include "sim/faults.h"
#include "sim/simulator.h"

namespace kv::sim {

// One device of the command line (the options between two --device).
struct DeviceOptions {
    std::optional<bool> multiviewer;  // --matrix / --multiviewer
    std::optional<std::uint8_t> type;
    std::optional<std::uint8_t> number;
    std::optional<Bytes> name;
    std::string state_file;
    std::vector<Ipv4Endpoint> udp;
    bool pty = false;
    std::string pty_link;
    std::size_t hub = 0;
    std::uint16_t hub_port = 7000;
    Faults faults;
};

struct Options {
    bool help = false;
    bool print_log = false;
    std::vector<DeviceOptions> devices;
};

// The arguments after the program name. False with `error` set on a bad option.
bool parse_options(const std::vector<std::string>& args, Options& options, std::string& error);

std::string usage_text();

// Adds the devices and front ends the options describe to `sim` (not started).
// A device without --udp, --pty or --hub listens on 0.0.0.0:7000.
bool build_simulator(const Options& options, Simulator& sim, std::string& error);

}  // namespace kv::sim
