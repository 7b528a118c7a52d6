/*
 * Declares the command-line options shared by the commands and turns their parsed text into link
 * settings and a device request. common_options gives the parser its list first; after parsing,
 * read_common_options takes the same DeviceUse and checks each option that was set. It writes
 * results straight into the session and the request, and returns a message at the first problem,
 * or nullopt when all is well. Values stored before a problem stay stored, so a caller that gets a
 * message has a partly filled session.
 */
#include "options.h"

#include "protocol/ipv4_text.h"
#include "report.h"

namespace kv::cli {
namespace {

std::string text_of(const QString& s) {
    return s.toStdString();
}

// Builds the message from option, value and rule: "--baud 1200: wants 9600, ...".
std::string bad_value(const char* option, const QString& value, const char* wanted) {
    return std::string("--") + option + " " + text_of(value) + ": " + wanted;
}

}  // namespace

bool is_known_baud(int baud) {
    return baud == 9600 || baud == 19200 || baud == 38400 || baud == 57600 || baud == 115200;
}

// Surrounding blanks are dropped, and both bounds are inclusive. With hex set, "0x82" loses its
// prefix and "82" is read in base 16, giving 130; a plain "82" stays decimal 82. Text that is no
// number, a bare "0x" and a value too large for long all give nullopt.
std::optional<long> read_number(const QString& text, long low, long high, bool hex) {
    bool ok = false;
    const QString t = text.trimmed();
    long value = 0;
    if (hex && t.startsWith("0x", Qt::CaseInsensitive)) {
        value = t.mid(2).toLong(&ok, 16);
    } else {
        value = t.toLong(&ok, 10);
    }
    // ok has to be tested as well as the range: a failed toLong returns 0, so "abc" for
    // --local-port would otherwise pass as port 0.
    if (!ok || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

std::vector<QCommandLineOption> common_options(DeviceUse use) {
    std::vector<QCommandLineOption> options{
        {"json", "Print one JSON object (the schema is in docs/cli.md) instead of text."},
        {"verbose", "Print what happens on the link to standard error."},
        {"quiet", "Print nothing but the results (the default; kept for older scripts)."},
        {"serial", "Use the serial port <path> instead of the network.", "path"},
        {"baud", "Serial baud rate: 9600 (default), 19200, 38400, 57600 or 115200.", "rate"},
        {"local-port", "Local UDP port (default 7000; 0 picks a free one).", "port"},
        {"device-port", "The devices' UDP port (default 7000).", "port"},
    };
    // Commands that address no device stop here, so the parser doesn't know --ip, --name, --type
    // or --number for them, and --broadcast gets its own help text.
    if (use == DeviceUse::None) {
        options.push_back({"broadcast",
                           "Discovery address (default 255.255.255.255); a device's own address "
                           "asks that device alone.",
                           "address"});
        return options;
    }
    options.push_back({"ip", "The device at this IPv4 address.", "address"});
    options.push_back({"name",
                       "The device listed under this name by a search (network: the name before "
                       "the '_', or the whole entry; serial: the name it answers with).",
                       "name"});
    options.push_back(
        {"broadcast", "Discovery address used by --name (default 255.255.255.255).", "address"});
    // Only the help text depends on the kind of device. No default is stored: without --type,
    // request.type stays empty, which differs from a given 0.
    options.push_back({"type",
                       use == DeviceUse::Matrix ? "Device type byte for --ip (default 0x82)."
                                                : "Device type byte for --ip (default 0xA1).",
                       "byte"});
    options.push_back({"number", "Device number byte for --ip (default 1).", "byte"});
    return options;
}

std::optional<std::string> read_common_options(const QCommandLineParser& p, DeviceUse use,
                                               Session& session, DeviceRequest& request) {
    // A reference into the session, so an option that isn't set leaves the existing UDP setting as
    // it was.
    UdpSettings& udp = session.services.udp;
    if (p.isSet("local-port")) {
        const auto port = read_number(p.value("local-port"), 0, 65535);
        if (!port) {
            return bad_value("local-port", p.value("local-port"), "wants a port 0..65535");
        }
        udp.local_port = static_cast<std::uint16_t>(*port);
    }
    if (p.isSet("device-port")) {
        // Starts at 1, unlike the local port, because 0 asks the system for a free port when
        // binding and is no destination to send to.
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
    }
    if (p.isSet("serial")) {
        session.link.serial_path = text_of(p.value("serial"));
        // An empty path means the network in LinkChoice, so an empty --serial has to be refused
        // here or it would silently select the other link.
        if (session.link.serial_path.empty()) {
            return std::string("--serial wants the path of a serial port");
        }
    }
    if (p.isSet("baud")) {
        // The range keeps the cast to int lossless; is_known_baud then narrows it to the five
        // accepted rates.
        const auto baud = read_number(p.value("baud"), 1, 4000000);
        if (!baud || !is_known_baud(static_cast<int>(*baud))) {
            return bad_value("baud", p.value("baud"), "wants 9600, 19200, 38400, 57600 or 115200");
        }
        session.link.baud = static_cast<int>(*baud);
    }
    if (use == DeviceUse::None) {
        return std::nullopt;
    }
    if (p.isSet("ip")) {
        request.ip = text_of(p.value("ip"));
        if (!parse_ipv4_strict(request.ip)) {
            return bad_value("ip", p.value("ip"), "wants an IPv4 address such as 192.168.1.10");
        }
    }
    if (p.isSet("name")) {
        request.name = p.value("name").toStdString();
        if (request.name.empty()) {
            return std::string("--name wants a device name");
        }
    }
    // Both bytes follow the same rule and also accept hex, so "--type 0xA1" stores 161. They stay
    // optional even when --serial or --name is used.
    for (const char* option : {"type", "number"}) {
        if (p.isSet(option)) {
            const auto byte = read_number(p.value(option), 0, 255, /*hex=*/true);
            if (!byte) {
                return bad_value(option, p.value(option), "wants a byte 0..255 (or 0x00..0xFF)");
            }
            (std::string(option) == "type" ? request.type : request.number) =
                static_cast<std::uint8_t>(*byte);
        }
    }
    // The combinations are checked after everything is read, so the order of options on the
    // command line doesn't matter. An empty string stands for "not given" in these tests.
    if (!request.ip.empty() && !request.name.empty()) {
        return std::string("--ip and --name both name a device: give one");
    }
    if (!request.ip.empty() && !session.link.serial_path.empty()) {
        return std::string(
            "--ip names a device on the network, --serial one on a serial port: "
            "give one");
    }
    // --serial alone is enough to name a device, and it may be combined with --name; only --ip
    // excludes both.
    if (request.ip.empty() && request.name.empty() && session.link.serial_path.empty()) {
        return std::string("which device? Give --ip ADDRESS, --name NAME or --serial PATH");
    }
    return std::nullopt;
}

}  // namespace kv::cli
