/*
 * Defines the options that commands share and turns their text into session settings and a device
 * request. common_options decides which options a kind of command accepts, and read_common_options
 * later reads those same names, so the two have to change together. Values go through read_number
 * or the IPv4 parser, and the first one that does not fit ends the reading with a message. Each
 * option is judged alone first; the combinations that name a device come last, because they look
 * at what was stored before them.
 */
#include "options.h"

#include "protocol/ipv4_text.h"
#include "report.h"

namespace kv::cli {
namespace {

std::string text_of(const QString& s) {
    return s.toStdString();
}

// Gives the messages one form: `--local-port 70000: wants a port 0..65535`.
std::string bad_value(const char* option, const QString& value, const char* wanted) {
    return std::string("--") + option + " " + text_of(value) + ": " + wanted;
}

}  // namespace

bool is_set(const QCommandLineParser& parser, const QString& name) {
    // optionNames() holds only what the command line gave, so an option this
    // command does not take is not set (isSet() would warn about it).
    return parser.optionNames().contains(name);
}

// Reports the first clash only: with --serial, --lan and --strict all given, the message names
// --lan. Without --serial there is nothing to clash.
std::optional<std::string> search_option_problem(const QCommandLineParser& p) {
    if (!is_set(p, "serial")) {
        return std::nullopt;
    }
    // The serial search asks the one device on the line; these shape the
    // network's search only.
    for (const char* option : {"lan", "strict"}) {
        if (is_set(p, option)) {
            return std::string("--") + option +
                   " is for the search on the network, not on --serial: give one";
        }
    }
    return std::nullopt;
}

bool is_known_baud(int baud) {
    return baud == 9600 || baud == 19200 || baud == 38400 || baud == 57600 || baud == 115200;
}

// Spaces around the number are dropped, and the bounds belong to the range. Empty text, trailing
// letters and a number too big for a long all make `ok` false and give no value. "010" is ten, not
// octal.
std::optional<long> read_number(const QString& text, long low, long high, bool hex) {
    bool ok = false;
    const QString t = text.trimmed();
    long value = 0;
    // The prefix is cut off before the conversion: "0x82" becomes "82" in base 16, which is 130.
    // Without `hex` the same text goes to the decimal branch and fails at the "x".
    if (hex && t.startsWith("0x", Qt::CaseInsensitive)) {
        value = t.mid(2).toLong(&ok, 16);
    } else {
        value = t.toLong(&ok, 10);
    }
    if (!ok || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// Builds the list in stages: the options for each kind of command, then --lan for all but matrix
// commands, then either the scan's --broadcast or the options that pick a device.
std::vector<QCommandLineOption> common_options(DeviceUse use) {
    std::vector<QCommandLineOption> options{
        {"json", "Print one JSON object (the schema is in docs/cli.md) instead of text."},
        {"verbose", "Print what happens on the link to standard error."},
        {"quiet", "Print nothing but the results (the default; kept for older scripts)."},
        {"serial", "Use the serial port <path> instead of the network.", "path"},
        {"baud", "Serial baud rate: 9600 (default), 19200, 38400, 57600 or 115200.", "rate"},
        {"local-port", "Local UDP port (default 7000; 0 picks a free one).", "port"},
        {"device-port", "The devices' UDP port (default 7000).", "port"},
        {"timeout",
         "How long a search (scan, --name) listens for answers, in ms: 100..60000 (default "
         "2000).",
         "ms"},
        {"retries",
         "How many more times a search is sent when nothing (or not the device named) "
         "answered: 0..10 (default 0).",
         "n"},
        {"strict",
         "List only search replies whose frame holds: length, checksum and end byte right, "
         "reserved bytes clear (network search)."},
    };
    if (use != DeviceUse::Matrix) {
        options.push_back({"lan",
                           "The network search lists multiviewers too, not only matrix "
                           "switchers (the panel's \"List multiviewers in the LAN search\")."});
    }
    // A command without a device stops here, so it has no --ip, --name, --type, --number or
    // --first. --broadcast is added in both paths with a different explanation, and the return
    // keeps it from being added twice.
    if (use == DeviceUse::None) {
        options.push_back({"broadcast",
                           "Discovery address (default 255.255.255.255); a device's own address "
                           "asks that device alone.",
                           "address"});
        return options;
    }
    options.push_back({"first",
                       "--name takes the first device that answers with the name, without "
                       "listening to the end of the search."});
    options.push_back({"ip", "The device at this IPv4 address.", "address"});
    options.push_back({"name",
                       "The device listed under this name by a search (network: the name before "
                       "the '_', or the whole entry; serial: the name it answers with).",
                       "name"});
    options.push_back(
        {"broadcast", "Discovery address used by --name (default 255.255.255.255).", "address"});
    options.push_back({"type",
                       use == DeviceUse::Matrix        ? "Device type byte for --ip (default 0x82)."
                       : use == DeviceUse::Multiviewer ? "Device type byte for --ip (default 0xA1)."
                                                       : "Device type byte for --ip: 0x81 or 0x82 "
                                                         "a matrix switcher, 0xA1 a multiviewer.",
                       "byte"});
    options.push_back({"number", "Device number byte for --ip (default 1).", "byte"});
    return options;
}

// Writes each value into the session or `request` as soon as it is read, so after a returned
// problem the earlier options are already stored and the session is only partly set. An option
// that was not given leaves the value that was there, except for the three search flags, which are
// overwritten on each call.
std::optional<std::string> read_common_options(const QCommandLineParser& p, DeviceUse use,
                                               Session& session, DeviceRequest& request) {
    UdpSettings& udp = session.services.udp;
    if (p.isSet("local-port")) {
        // Port 0 is allowed for the local side, where it asks for a free port. The device port
        // below starts at 1, since a datagram cannot be addressed to port 0.
        const auto port = read_number(p.value("local-port"), 0, 65535);
        if (!port) {
            return bad_value("local-port", p.value("local-port"), "wants a port 0..65535");
        }
        udp.local_port = static_cast<std::uint16_t>(*port);
    }
    if (p.isSet("device-port")) {
        const auto port = read_number(p.value("device-port"), 1, 65535);
        if (!port) {
            return bad_value("device-port", p.value("device-port"), "wants a port 1..65535");
        }
        udp.device_port = static_cast<std::uint16_t>(*port);
    }
    if (p.isSet("broadcast")) {
        const auto octets = parse_ipv4_strict(text_of(p.value("broadcast")));
        if (!octets) {
            return bad_value("broadcast", p.value("broadcast"), "wants an IPv4 address");
        }
        udp.broadcast_address = ipv4_to_host_order(*octets);
        // Nothing answers a search sent to no address or to a multicast group.
        if (udp.broadcast_address == 0 || ((*octets)[0] >= 224 && (*octets)[0] < 240)) {
            return bad_value("broadcast", p.value("broadcast"),
                             "wants a broadcast address or a device's own address");
        }
    }
    SearchChoice& search = session.search;
    if (p.isSet("timeout")) {
        const auto ms = read_number(p.value("timeout"), kMinSearchMs, kMaxSearchMs);
        if (!ms) {
            // The message spells out kMinSearchMs and kMaxSearchMs, as the one for --retries does
            // kMaxRetries; a changed bound needs its text changed here and in common_options too.
            return bad_value("timeout", p.value("timeout"), "wants 100..60000 ms");
        }
        search.window_ms = static_cast<int>(*ms);
    }
    if (p.isSet("retries")) {
        const auto n = read_number(p.value("retries"), 0, kMaxRetries);
        if (!n) {
            return bad_value("retries", p.value("retries"), "wants 0..10");
        }
        search.retries = static_cast<int>(*n);
    }
    // Asked through is_set because not every kind of command has these options: matrix commands
    // lack --lan, and those without a device lack --first. For them the flag becomes false without
    // a warning.
    search.strict = is_set(p, "strict");
    search.lan = is_set(p, "lan");
    search.first = is_set(p, "first");
    if (p.isSet("serial")) {
        session.link.serial_path = text_of(p.value("serial"));
        // An empty path must be refused, because the checks further down take an empty serial_path
        // to mean that --serial was not given.
        if (session.link.serial_path.empty()) {
            return std::string("--serial wants the path of a serial port");
        }
    }
    if (p.isSet("baud")) {
        // The range comes first so that the value fits an int when it is cast; the list of known
        // rates then decides. 14400 is within the range but still refused.
        const auto baud = read_number(p.value("baud"), 1, 4000000);
        if (!baud || !is_known_baud(static_cast<int>(*baud))) {
            return bad_value("baud", p.value("baud"), "wants 9600, 19200, 38400, 57600 or 115200");
        }
        session.link.baud = static_cast<int>(*baud);
    }
    if (use == DeviceUse::None) {
        return std::nullopt;  // scan's own check has the rest
    }
    if (auto problem = search_option_problem(p)) {
        return problem;
    }
    if (p.isSet("ip")) {
        request.ip = text_of(p.value("ip"));
        const auto octets = parse_ipv4_strict(request.ip);
        if (!octets) {
            return bad_value("ip", p.value("ip"), "wants an IPv4 address such as 192.168.1.10");
        }
        // The link refuses to send there; said now, before anything is tried.
        if (!is_unicast_destination(ipv4_to_host_order(*octets),
                                    session.network.local_broadcast_addresses())) {
            return bad_value("ip", p.value("ip"),
                             "is no device's address (a broadcast, multicast or 0.0.0.0)");
        }
    }
    if (p.isSet("name")) {
        request.name = p.value("name").toStdString();
        // An empty name would look like no name at all in the combination checks below.
        if (request.name.empty()) {
            return std::string("--name wants a device name");
        }
    }
    for (const char* option : {"type", "number"}) {
        if (p.isSet(option)) {
            // Bytes may be written either way: 0xA1 and 161 give the same type. The range keeps
            // the cast to eight bits from cutting anything off. Both fields stay empty when their
            // option is missing, so a default can still be told from a given value.
            const auto byte = read_number(p.value(option), 0, 255, /*hex=*/true);
            if (!byte) {
                return bad_value(option, p.value(option), "wants a byte 0..255 (or 0x00..0xFF)");
            }
            (std::string(option) == "type" ? request.type : request.number) =
                static_cast<std::uint8_t>(*byte);
        }
    }
    // From here on the stored strings tell which options were given, so these tests must follow
    // the reading above. --ip excludes both --name and --serial, while --name together with
    // --serial is allowed.
    if (!request.ip.empty() && !request.name.empty()) {
        return std::string("--ip and --name both name a device: give one");
    }
    if (!request.ip.empty() && !session.link.serial_path.empty()) {
        return std::string(
            "--ip names a device on the network, --serial one on a serial port: "
            "give one");
    }
    // --serial alone is enough to pick a device; only when all three are missing is there nothing
    // to address.
    if (request.ip.empty() && request.name.empty() && session.link.serial_path.empty()) {
        return std::string("which device? Give --ip ADDRESS, --name NAME or --serial PATH");
    }
    return std::nullopt;
}

}  // namespace kv::cli
