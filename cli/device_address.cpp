/*
 * Gets a command from its options to an open link and a selected target. address_device drives it:
 * on serial it opens the port and then settles which device is on the line; on the network it
 * checks the local port and then takes the address given or searches for the name. The target, the
 * serial name and the last error are left in the Session, where the later steps and the report
 * pick them up. Both searches look first in the session's memory, when it has one, so that the
 * commands of a batch can share a result.
 */
#include "device_address.h"

#include <QHostAddress>
#include <QUdpSocket>
#include <cstdio>
#include <memory>

#include "app/device_search.h"
#include "exit_codes.h"
#include "protocol/commands.h"
#include "protocol/ipv4_text.h"
#include "session/device_discovery.h"
#include "traffic/traffic_tap.h"
#include "transports/qt_serial_port.h"

namespace kv::cli {
namespace {

// Either takes both matrix types and the multiviewer type. None leaves the switch and accepts any
// type byte.
bool is_kind(std::uint8_t type, DeviceUse use) {
    const bool switcher = type == device_type::kMatrix81 || type == device_type::kMatrix82;
    const bool unit = type == device_type::kMultiviewer;
    switch (use) {
        case DeviceUse::Matrix:
            return switcher;
        case DeviceUse::Multiviewer:
            return unit;
        case DeviceUse::Either:
            return switcher || unit;
        case DeviceUse::None:
            break;
    }
    return true;
}

const char* kind_name(DeviceUse use) {
    return use == DeviceUse::Matrix        ? "matrix switcher"
           : use == DeviceUse::Multiviewer ? "multiviewer"
                                           : "matrix switcher or multiviewer";
}

// Two hex digits at least, so 10 reads 0x0A; a byte needs five characters with the terminator,
// which fits the buffer.
std::string hex_byte(std::uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

// Nothing is sent here: an address where no device listens is selected all the same, and shows up
// later as a missing reply.
int select_by_address(Session& session, const DeviceRequest& request, DeviceUse use) {
    DeviceRecord record;
    record.set_address_text(request.ip);
    // Without a type given, Matrix assumes kMatrix82 and any other use, Either included, assumes a
    // multiviewer; a matrix switcher addressed under Either therefore needs its type given.
    record.device_type = request.type.value_or(
        use == DeviceUse::Matrix ? device_type::kMatrix82 : device_type::kMultiviewer);
    record.device_number = request.number.value_or(1);
    session.target = DeviceTarget{record, LinkKind::Network};
    return kExitOk;
}

// A list entry matches as the bare name or as the name, an underscore and that record's own
// address, so "Hall" finds an entry "Hall" as well as "Hall_" followed by the address. The full
// entry text can be given too, which tells apart devices that share a name.
bool names(const std::string& entry, const DeviceRecord& record, const std::string& name) {
    return entry == name || entry == name + "_" + std::string(record.address_text());
}

int select_by_network_name(Session& session, Report& report, const DeviceRequest& request,
                           DeviceUse use) {
    // An empty result means the socket did not open; a search that nobody answered comes back as a
    // listing with a count of 0 and fails further down.
    const auto found = search_network(session, request.name);
    if (!found) {
        return report.fail(kExitPortBusy, "the search could not open its socket (" +
                                              session.messages.last_error + ")");
    }
    const NetworkListing& listing = *found;
    for (int i = 0; i < listing.count; ++i) {
        const DeviceRecord& record = listing.records[static_cast<std::size_t>(i)];
        const std::string& entry = listing.entries[static_cast<std::size_t>(i)];
        if (!names(entry, record, request.name)) {
            continue;
        }
        // The first entry that matches settles the outcome: one of the wrong kind ends the command
        // here, and later entries are not tried.
        if (!is_kind(record.device_type, use)) {
            return report.fail(kExitNotFound, "\"" + entry + "\" is no " + kind_name(use) +
                                                  " (device type " + hex_byte(record.device_type) +
                                                  ")");
        }
        session.target = DeviceTarget{record, LinkKind::Network};
        return kExitOk;
    }
    // The panel's search lists switchers only unless asked for multiviewers.
    const std::string hint = use != DeviceUse::Matrix && !session.search.lan
                                 ? "; multiviewers are listed with --lan"
                                 : "";
    return report.fail(kExitNotFound, "no device named \"" + request.name + "\" answered (" +
                                          std::to_string(listing.count) + " found" + hint + ")");
}

int select_on_serial(Session& session, Report& report, const DeviceRequest& request,
                     DeviceUse use) {
    // The device on the line, addressed as a serial search leaves it: no
    // address, type and number 00 as the serial frames carry them.
    const DeviceTarget on_line{DeviceRecord{}, LinkKind::Serial};
    // Without a name the line is taken as it is: no search goes out, and the device's kind is not
    // checked.
    if (request.name.empty()) {
        session.target = on_line;
        return kExitOk;
    }
    const auto found = search_serial(session);
    if (!found) {
        return report.fail(kExitNotFound, "no device answered on " + session.link.serial_path);
    }
    // Kept in the session before the checks below, so they stay set even when the name or the kind
    // is refused. device_json reads the name from here.
    session.serial_name = found->name;
    session.serial_type = found->device_type;
    if (found->name != request.name) {
        return report.fail(kExitNotFound, "the device on " + session.link.serial_path + " is \"" +
                                              found->name + "\", not \"" + request.name + "\"");
    }
    if (!is_kind(found->device_type, use)) {
        return report.fail(kExitNotFound, "\"" + request.name + "\" is no " + kind_name(use) +
                                              " (device type " + hex_byte(found->device_type) +
                                              ")");
    }
    // The target stays the blank serial record even after a search; the type that answered lives
    // only in serial_type.
    session.target = on_line;
    return kExitOk;
}

}  // namespace

int open_serial(Session& session, Report& report) {
    const std::string& path = session.link.serial_path;
    auto port = std::make_unique<QtSerialPort>();
    // The tool closes the port as soon as its command is out.
    port->keep_output_on_close(true);
    // Moving the unique_ptr below hands over ownership but leaves the object in place, so this
    // reference can still ask the port why it failed to open. It holds only while the line keeps
    // the wrapped port.
    const QtSerialPort& opened = *port;
    // Tapped, so --verbose shows the line's bytes as well as the network's.
    SerialLink& line = session.links.serial.port();
    // The port has to be in place before open_port, which works on whatever port the line holds.
    line.set_port(std::make_unique<traffic::TappedSerialPort>(std::move(port), session.tap));
    if (line.open_port(path, session.link.baud)) {
        return kExitOk;
    }
    const std::string why = opened.open_failure_text();
    switch (opened.open_failure()) {
        case QtSerialPort::OpenFailure::NoSuchPort:
            return report.fail(kExitNotFound, "no serial port " + path);
        case QtSerialPort::OpenFailure::NotASerialPort:
            return report.fail(kExitNotFound, path + " is not a serial port (" + why + ")");
        case QtSerialPort::OpenFailure::Busy:
            return report.fail(kExitPortBusy, "cannot open " + path + " (" + why +
                                                  "); another program may hold it");
        case QtSerialPort::OpenFailure::LineSettings:
            return report.fail(kExitPortBusy,
                               "cannot open " + path + " (it refused the line settings)");
        case QtSerialPort::OpenFailure::NoPermission:
        case QtSerialPort::OpenFailure::Other:
        case QtSerialPort::OpenFailure::None:
            break;
    }
    // NoPermission, Other and None end here and share the busy exit code; the port's own text
    // tells them apart.
    return report.fail(kExitPortBusy, "cannot open " + path + " (" + why + ")");
}

int check_local_port(Session& session, Report& report) {
    const std::uint16_t port = session.services.udp.local_port;
    // Port 0 lets the system choose a free port at bind time, so there is nothing to probe.
    if (port == 0) {
        return kExitOk;
    }
    QUdpSocket probe;
    if (probe.bind(QHostAddress::AnyIPv4, port)) {
        // The probe gives the port back, since the command's own socket has to bind the same one
        // next.
        probe.close();
        return kExitOk;
    }
    return report.fail(kExitPortBusy, "local UDP port " + std::to_string(port) +
                                          " is not available (" +
                                          probe.errorString().toStdString() +
                                          "); another program may hold it: try --local-port");
}

int address_device(Session& session, Report& report, const DeviceRequest& request, DeviceUse use) {
    int code = kExitOk;
    if (session.on_serial()) {
        // The port must be open before the selection, which may send its search over that line.
        code = open_serial(session, report);
        if (code == kExitOk) {
            code = select_on_serial(session, report, request, use);
        }
    } else {
        code = check_local_port(session, report);
        if (code == kExitOk) {
            // An address wins over a name when both are present, and it costs no search.
            code = request.ip.empty() ? select_by_network_name(session, report, request, use)
                                      : select_by_address(session, request, use);
        }
    }
    // Done last because device_json reads what the selection stored; after a failure the report
    // gets no device from here.
    if (code == kExitOk) {
        report.set_device(device_json(session));
    }
    return code;
}

// Holds the settings that shape what one search can hear: addresses, ports, window, lan and
// strict. A 500 ms search with lan ends in " window 500 lan". The name, the retries and the early
// stop are left out, so commands that differ only in those share one remembered listing.
std::string search_key(const Session& session) {
    const UdpSettings& udp = session.services.udp;
    const SearchChoice& search = session.search;
    return format_ipv4(udp.broadcast_address) + ":" + std::to_string(udp.device_port) + " from " +
           std::to_string(udp.local_port) + " window " + std::to_string(search.window_ms) +
           (search.lan ? " lan" : "") + (search.strict ? " strict" : "");
}

bool search_lists(const Session& session, const Datagram& reply) {
    return is_listed_reply(reply, session.search.lan) &&
           (!session.search.strict || is_sound_discovery_reply(reply));
}

std::optional<NetworkListing> search_network(Session& session, const std::string& name) {
    const bool stop_early = session.search.first && !name.empty();
    // Looks at entries from `from` on: the callback passes the count before an addition to test
    // just the new ones, other callers pass 0 for the whole listing.
    const auto holds_name = [&name](const NetworkListing& listing, int from) {
        for (int i = from; i < listing.count; ++i) {
            const auto at = static_cast<std::size_t>(i);
            if (names(listing.entries[at], listing.records[at], name)) {
                return true;
            }
        }
        return false;
    };
    const std::string key = search_key(session);
    if (session.memory != nullptr) {
        // A complete listing serves any name, even one it lacks, so a missing device is not
        // searched for twice. One cut short serves only a name it already holds: after an early
        // stop at "A", asking for "B" searches again.
        const auto known = session.memory->network.find(key);
        if (known != session.memory->network.end() &&
            (known->second.complete || holds_name(known->second.listing, 0))) {
            return known->second.listing;
        }
    }
    NetworkListing listing;
    bool stopped = false;
    // Retries come on top of the first attempt: with retries at 2, up to three searches go out.
    for (int attempt = 0; attempt <= session.search.retries; ++attempt) {
        // Each attempt starts empty, so the result is what the last attempt heard and not a sum of
        // all of them.
        listing = NetworkListing{};
        const bool started =
            broadcast_discovery_until(session.links.udp, session.search.window_ms,
                                      [&](const Datagram& datagram, std::int64_t) {
                                          if (!search_lists(session, datagram)) {
                                              return false;
                                          }
                                          // If the datagram adds no entry, the range from here on
                                          // is empty and the listening goes on.
                                          const int before = listing.count;
                                          listing.add(datagram);
                                          stopped = stop_early && holds_name(listing, before);
                                          return stopped;
                                      });
        // Counts attempts, not calls: a name that stays silent with retries at 2 adds 3. An
        // attempt whose socket failed counts as well.
        if (session.memory != nullptr) {
            ++session.memory->searches;
        }
        if (!started) {
            // Leaves the text in last_error, which select_by_network_name quotes. Nothing is
            // remembered, so the next command tries the socket again.
            session.messages.error(kSearchSocketError, MessageButtons::OkCancel);
            return std::nullopt;
        }
        const bool found = name.empty() ? listing.count > 0 : holds_name(listing, 0);
        if (found) {
            break;
        }
    }
    // Stored even when the name was not found. An early stop implies the name is in the listing,
    // which ends the loop, so `stopped` always speaks of the attempt stored here.
    if (session.memory != nullptr) {
        session.memory->network[key] = {listing, !stopped};
    }
    return listing;
}

std::optional<SerialDiscovery> search_serial(Session& session) {
    // The same path at another baud rate is another entry, as in "COM3@9600" and "COM3@19200".
    const std::string key = session.link.serial_path + "@" + std::to_string(session.link.baud);
    if (session.memory != nullptr) {
        const auto known = session.memory->serial.find(key);
        if (known != session.memory->serial.end()) {
            return known->second;
        }
    }
    std::optional<SerialDiscovery> found;
    for (int attempt = 0; attempt <= session.search.retries && !found; ++attempt) {
        found = discover_on_line(session.links.serial, session.search.window_ms);
        if (session.memory != nullptr) {
            ++session.memory->searches;
        }
    }
    // Only an answer is remembered; after silence the next command searches the line again, unlike
    // the network search, which also keeps an empty listing.
    if (found && session.memory != nullptr) {
        session.memory->serial[key] = *found;
    }
    return found;
}

QJsonObject device_json(const Session& session) {
    QJsonObject device;
    if (session.on_serial()) {
        device["link"] = "serial";
        device["port"] = QString::fromStdString(session.link.serial_path);
        device["baud"] = session.link.baud;
        if (!session.serial_name.empty()) {
            // Latin-1 maps each byte to one character, so a name with bytes above 127 reaches the
            // report without being rejected as bad UTF-8.
            device["name"] = QString::fromLatin1(
                session.serial_name.data(), static_cast<qsizetype>(session.serial_name.size()));
        }
        return device;
    }
    device["link"] = "network";
    if (session.target && session.target->device) {
        const DeviceRecord& record = *session.target->device;
        device["address"] = QString::fromStdString(std::string(record.address_text()));
        // A number here, the UDP port, while on serial the same key holds the port's path as text.
        device["port"] = session.services.udp.device_port;
        device["type"] = record.device_type;
        device["number"] = record.device_number;
    }
    return device;
}

}  // namespace kv::cli
