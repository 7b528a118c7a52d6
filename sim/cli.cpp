#include "sim/cli.h"

#include <charconv>

#include "protocol/ipv4_text.h"
#include "sim/state_file.h"
#include "sim/text.h"
#include "sim/wire_frame.h"

namespace kv::sim {
namespace {

// Reads decimal, or hex after 0x: "0x82" gives 130. A leading zero does not mean octal, so "010"
// is 10. A bare "0x" is too short to count as a prefix and fails as a decimal number.
std::optional<unsigned long> parse_unsigned(std::string_view s, unsigned long max) {
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        base = 16;
    }
    unsigned long value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    // from_chars stops at the first character it cannot use, so the end is compared to refuse
    // "12ab". Overflow shows up in ec, and an empty text is refused as well.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || value > max) {
        return std::nullopt;
    }
    return value;
}

std::optional<Ipv4Endpoint> parse_endpoint(std::string_view s) {
    // Splits at the last colon; what stands before it must be a complete IPv4 address.
    const std::size_t colon = s.rfind(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const auto octets = parse_ipv4_strict(s.substr(0, colon));
    const auto port = parse_unsigned(s.substr(colon + 1), 65535);
    // parse_unsigned would take a 0x port, but an endpoint's port is meant to be decimal. Port 0
    // passes and asks for a free port.
    if (!octets || !port || s.substr(colon + 1).rfind("0x", 0) == 0)
        return std::nullopt;
    return Ipv4Endpoint{ipv4_to_host_order(*octets), static_cast<std::uint16_t>(*port)};
}

// "4,7" -> the bits of outputs 4 and 7.
std::optional<std::uint8_t> parse_output_list(std::string_view s) {
    // Outputs are collected with OR, so naming one twice changes nothing.
    std::uint8_t mask = 0;
    while (true) {
        // Without a comma, substr(0, npos) is the whole remaining text, which makes this the last
        // item. An empty item, as in "4,,7" or after a trailing comma, fails to parse and refuses
        // the whole list.
        const std::size_t comma = s.find(',');
        const auto output = parse_unsigned(s.substr(0, comma), 8);
        if (!output || *output == 0 || s.substr(0, comma).rfind("0x", 0) == 0)
            return std::nullopt;
        mask = static_cast<std::uint8_t>(mask | output_bit(static_cast<int>(*output)));
        if (comma == std::string_view::npos)
            return mask;
        s.remove_prefix(comma + 1);
    }
}

}  // namespace

// Plain text, not built from the constants the code uses: a changed default, limit or option has
// to be changed here as well.
std::string usage_text() {
    return R"(Usage: korvelin-sim [--log] [DEVICE OPTIONS] [--device DEVICE OPTIONS]...

Stands in for KORVELIN matrix switchers and multiviewers: answers discovery, the
route read-back and get-all-data, and applies every set command and routing text
to its state. Runs until SIGINT or SIGTERM.

Device options (each --device starts another device):
  --matrix               an 8x8 matrix switcher (the default; type 0x82)
  --multiviewer          a 16-window multiviewer (type 0xA1)
  --type BYTE            device type, e.g. 0x81
  --number N             device number 0..255 (default 1)
  --name TEXT            device name (default MATRIX or MULTIVIEW)
  --name-hex "41 42"     device name as bytes
  --state FILE           start from a state file (key = value lines, below)
  --udp ADDR:PORT        listen on UDP; repeatable; default 0.0.0.0:7000.
                         Port 0 picks a free port (printed).
  --pty                  open a pseudo-terminal and print "pty: /dev/pts/N"
  --pty-link PATH        also make PATH a link to it (implies --pty)
  --hub N                N copies of the device, numbered 1..N and named NAME1..NAMEN,
                         answering from 127.0.0.1..127.0.0.N; a discovery sent to
                         127.0.0.1 is answered by all of them
  --hub-port PORT        port of the hub (default 7000; 0 picks a free one)
Faults (shape every reply of the device):
  --no-reply             apply requests, answer nothing
  --delay MS             answer MS milliseconds late
  --chunks SIZE[:GAP]    answer in pieces of SIZE bytes, GAP ms apart (UDP: one
                         datagram per piece)
  --flip INDEX           invert byte INDEX of every reply
  --bad-checksum         invert the checksum's low byte
  --junk N               send N junk datagrams (serial: junk bytes) before a reply
  --refuse-outputs LIST  a switcher takes no route to these outputs, e.g. 4,7
                         (they keep their input; the read-back tells the truth)
  --short-replies LENGTH a reply longer than LENGTH bytes (at least 20) is framed
                         again with only its first data bytes, LENGTH in all
Other:
  --log                  print every received command, in hex and decoded
  --help                 this text

State file (one per device; '#' starts a comment line; missing keys keep defaults):
  device = matrix | multiviewer      type = 0x82       number = 3
  name = MATRIX A                    name_hex = 4D 41   (any bytes)
  ip = 192.168.1.10                  mask = 255.255.255.0   gateway = 192.168.1.1
  route = 1 2 3 4 5 6 7 8            (matrix: input of outputs 1..8)
  window_count = 16  resolution_code = 7  umd_enable = 1  audio_meter_enable = 1
  audio_source = 1   resolution_enable = 0  border_enable = 1  lock = 0
  window_source = 1 2 ... 16
  umd_text_color = 7  umd_back_color = 0  resolution_text_color = 7
  resolution_back_color = 0          (1 value for all windows, or 16)
  umd.1 = CAM 1 ... umd.16 = CAM 16  (UTF-8, at most 16 characters)

Examples:
  korvelin-sim --name MATRIX --number 3 --udp 127.0.0.2:7000 --log
  korvelin-sim --multiviewer --pty --device --matrix --udp 0.0.0.0:7000
  korvelin-sim --hub 128 --hub-port 7001
)";
}

bool parse_options(const std::vector<std::string>& args, Options& options, std::string& error) {
    options = Options{};
    options.devices.emplace_back();
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> inline_value;
        if (arg.rfind("--", 0) == 0) {
            const std::size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                inline_value = arg.substr(eq + 1);
                arg.resize(eq);
            }
        }
        DeviceOptions& d = options.devices.back();
        auto value = [&](std::string& out) {
            if (inline_value) {
                out = *inline_value;
                return true;
            }
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        auto bad = [&](const std::string& v, const char* what) {
            error = arg + " " + v + ": " + what;
            return false;
        };
        auto flag = [&] {
            if (inline_value) {
                error = arg + " takes no value";
                return false;
            }
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--log") {
            if (!flag())
                return false;
            options.print_log = true;
        } else if (arg == "--device") {
            if (!flag())
                return false;
            options.devices.emplace_back();
        } else if (arg == "--matrix" || arg == "--multiviewer") {
            if (!flag())
                return false;
            const bool mv = arg == "--multiviewer";
            if (d.multiviewer && *d.multiviewer != mv) {
                error = arg + ": this device is already a " +
                        (*d.multiviewer ? "multiviewer" : "matrix") +
                        "; start another with --device";
                return false;
            }
            d.multiviewer = mv;
        } else if (arg == "--type" || arg == "--number") {
            if (!value(v))
                return false;
            const auto n = parse_unsigned(v, 255);
            if (!n)
                return bad(v, "wants a number 0..255 (decimal or 0x hex)");
            (arg == "--type" ? d.type : d.number) = static_cast<std::uint8_t>(*n);
        } else if (arg == "--name") {
            if (!value(v))
                return false;
            d.name = Bytes(v.begin(), v.end());
        } else if (arg == "--name-hex") {
            if (!value(v))
                return false;
            const auto bytes = parse_hex(v);
            if (!bytes)
                return bad(v, "wants hex byte pairs");
            d.name = *bytes;
        } else if (arg == "--state") {
            if (!value(v))
                return false;
            d.state_file = v;
        } else if (arg == "--udp") {
            if (!value(v))
                return false;
            const auto endpoint = parse_endpoint(v);
            if (!endpoint)
                return bad(v, "wants ADDRESS:PORT, e.g. 127.0.0.1:7000");
            d.udp.push_back(*endpoint);
        } else if (arg == "--pty") {
            if (!flag())
                return false;
            d.pty = true;
        } else if (arg == "--pty-link") {
            if (!value(v))
                return false;
            d.pty = true;
            d.pty_link = v;
        } else if (arg == "--hub") {
            if (!value(v))
                return false;
            const auto n = parse_unsigned(v, Hub::kMaxDevices);
            if (!n || *n == 0)
                return bad(v, "wants a count 1..254");
            d.hub = *n;
        } else if (arg == "--hub-port") {
            if (!value(v))
                return false;
            const auto n = parse_unsigned(v, 65535);
            if (!n)
                return bad(v, "wants a port 0..65535");
            d.hub_port = static_cast<std::uint16_t>(*n);
        } else if (arg == "--no-reply") {
            if (!flag())
                return false;
            d.faults.no_reply = true;
        } else if (arg == "--bad-checksum") {
            if (!flag())
                return false;
            d.faults.corrupt_checksum = true;
        } else if (arg == "--delay" || arg == "--junk" || arg == "--flip") {
            if (!value(v))
                return false;
            const auto n = parse_unsigned(v, 1000000);
            if (!n)
                return bad(v, "wants a number 0..1000000");
            if (arg == "--delay")
                d.faults.delay_ms = static_cast<int>(*n);
            if (arg == "--junk")
                d.faults.junk_count = static_cast<int>(*n);
            if (arg == "--flip")
                d.faults.flip_byte = *n;
        } else if (arg == "--refuse-outputs") {
            if (!value(v))
                return false;
            const auto mask = parse_output_list(v);
            if (!mask)
                return bad(v, "wants outputs 1..8 separated by commas, e.g. 4,7");
            d.faults.refused_outputs = *mask;
        } else if (arg == "--short-replies") {
            if (!value(v))
                return false;
            const auto n = parse_unsigned(v, 65535);
            if (!n || *n < wire::kBareLength)
                return bad(v, "wants a length 20..65535");
            d.faults.short_reply_length = *n;
        } else if (arg == "--chunks") {
            if (!value(v))
                return false;
            const std::size_t colon = v.find(':');
            const auto size = parse_unsigned(std::string_view(v).substr(0, colon), 65535);
            std::optional<unsigned long> gap = 0;
            if (colon != std::string::npos) {
                gap = parse_unsigned(std::string_view(v).substr(colon + 1), 60000);
            }
            if (!size || *size == 0 || !gap)
                return bad(v, "wants SIZE or SIZE:GAP_MS");
            d.faults.chunk_size = *size;
            d.faults.chunk_gap_ms = static_cast<int>(*gap);
        } else {
            error = "unknown option " + args[i];
            return false;
        }
    }
    return true;
}

// Builds each device in layers: the defaults of its kind, then the state file, then the options
// given on the command line. When it returns false, devices handled before the failing one have
// already been added to sim.
bool build_simulator(const Options& options, Simulator& sim, std::string& error) {
    int index = 0;
    for (const DeviceOptions& o : options.devices) {
        // Counted from 1, so the first device on the command line is "device 1" in messages.
        ++index;
        const std::string which = "device " + std::to_string(index) + ": ";
        DeviceState state = MatrixDevice{};
        if (o.multiviewer.value_or(false))
            state = MultiviewerDevice{};
        if (!o.state_file.empty()) {
            if (!load_state_file(o.state_file, state, error)) {
                error = which + error;
                return false;
            }
            // Compared only when the command line named a kind; otherwise the kind the state holds
            // after loading stands.
            if (o.multiviewer &&
                *o.multiviewer != std::holds_alternative<MultiviewerDevice>(state)) {
                error = which + o.state_file + " describes another kind of device";
                return false;
            }
        }
        // Runs after the file is loaded, so the command line overrides it. Options not given leave
        // the loaded or default value alone. The generic lambda serves both kinds, which must
        // therefore both have type, number and name.
        std::visit(
            [&](auto& d) {
                if (o.type)
                    d.type = *o.type;
                if (o.number)
                    d.number = *o.number;
                if (o.name)
                    d.name = *o.name;
            },
            state);
        // Each copy starts from the finished state, with the same faults, and differs only in
        // number and name. With the name MATRIX and --hub 3 these are MATRIX1, MATRIX2 and
        // MATRIX3, numbered 1 to 3; a --number given as well is overwritten here.
        if (o.hub > 0) {
            std::vector<std::shared_ptr<Device>> devices;
            for (std::size_t k = 1; k <= o.hub; ++k) {
                // A fresh copy each time; adding the suffix to state itself would pile the digits
                // up from one device to the next.
                DeviceState copy = state;
                std::visit(
                    [&](auto& d) {
                        d.number = static_cast<std::uint8_t>(k);
                        const std::string suffix = std::to_string(k);
                        d.name.insert(d.name.end(), suffix.begin(), suffix.end());
                    },
                    copy);
                auto device = sim.add_device(std::move(copy));
                device->set_faults(o.faults);
                devices.push_back(device);
            }
            sim.add_hub(std::move(devices), o.hub_port);
        }
        // A hub alone is complete. Once --udp or --pty is given too, one more device is added
        // beside the copies, with the name and number as configured: "--hub 3 --pty" makes four
        // devices.
        if (o.hub > 0 && o.udp.empty() && !o.pty) {
            continue;
        }
        auto device = sim.add_device(state);
        device->set_faults(o.faults);
        // The default UDP listener, on all addresses, is added only when no way in was chosen. A
        // device with just --pty therefore gets no UDP port.
        if (o.udp.empty() && !o.pty) {
            sim.add_udp(device, 0, UdpFrontEnd::kDefaultPort);
        }
        // All front ends added here share the one device, so a route set over UDP shows in a
        // read-back over the pseudo-terminal.
        for (const Ipv4Endpoint& e : o.udp) {
            sim.add_udp(device, e.address, e.port);
        }
        if (o.pty) {
            sim.add_pty(device, o.pty_link);
        }
    }
    return true;
}

}  // namespace kv::sim
