// scan / discover: the panel's search from the command line.
#include <QJsonArray>

#include "app/device_search.h"
#include "command.h"
#include "device_address.h"
#include "exit_codes.h"
#include "options.h"
#include "session/device_discovery.h"

namespace kv::cli {
namespace {

// entries and records are parallel, so index must lie below listing.count. The name is what is
// left of the entry once a trailing "_" and the record's own address are cut off; an entry that
// does not end that way is its own name.
QJsonObject network_entry(const NetworkListing& listing, int index) {
    const auto at = static_cast<std::size_t>(index);
    const std::string& entry = listing.entries[at];
    const DeviceRecord& record = listing.records[at];
    const std::string address(record.address_text());
    const std::string suffix = "_" + address;
    std::string name = entry;
    // The length is tested first because the sizes are unsigned: with a 5 character entry and a 12
    // character suffix the subtraction would wrap, and compare() throws for a start beyond the
    // end.
    if (name.size() >= suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
        name.resize(name.size() - suffix.size());
    }
    QJsonObject device;
    // Latin-1 turns each byte into one character, so a byte above 0x7F in a device's name is kept
    // and not rejected as bad UTF-8.
    device["entry"] = QString::fromLatin1(entry.data(), static_cast<qsizetype>(entry.size()));
    device["link"] = "network";
    device["name"] = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    device["address"] = QString::fromStdString(address);
    device["type"] = record.device_type;
    device["number"] = record.device_number;
    return device;
}

// A serial device has no address, so the name is the whole entry and the keys "address" and
// "number" are left out; a reader of the JSON must expect them to be absent.
QJsonObject serial_entry(const SerialDiscovery& found) {
    QJsonObject device;
    device["entry"] =
        QString::fromLatin1(found.name.data(), static_cast<qsizetype>(found.name.size()));
    device["link"] = "serial";
    device["name"] = device["entry"];
    device["type"] = found.device_type;
    return device;
}

// The list as the panel's search leaves it: its entries, or "No Device Found",
// then the status line.
int report_found(Report& report, const std::vector<std::string>& entries, QJsonArray devices) {
    // The count comes from devices and the printed lines from entries, so a caller has to fill
    // both with the same devices in the same order.
    const int found = static_cast<int>(devices.size());
    const std::string status = found > 0 ? connected_status(found) : std::string(kNoDeviceStatus);
    for (const std::string& entry : entries) {
        report.line(entry);
    }
    if (found == 0) {
        report.line(kNoDeviceEntry);
    }
    report.line(status);
    // Both keys are set ahead of the empty case, so a search that found nothing still puts an
    // empty array and its status into the result.
    report.result()["devices"] = devices;
    report.result()["status"] = QString::fromStdString(status);
    if (found == 0) {
        return report.fail(kExitNotFound, "no device answered");
    }
    return kExitOk;
}

int discover_on_network(Session& session, Report& report) {
    if (const int code = check_local_port(session, report); code != kExitOk) {
        return code;
    }
    // No value means the search never started, which is exit 4. A search that ran and heard
    // nothing gives a listing with count 0, which report_found turns into exit 1.
    const auto found = search_network(session);
    if (!found) {
        return report.fail(kExitPortBusy,
                           "the search could not start (" + session.messages.last_error + ")");
    }
    const NetworkListing& listing = *found;
    QJsonArray devices;
    for (int i = 0; i < listing.count; ++i) {
        devices.append(network_entry(listing, i));
    }
    return report_found(report, listing.entries, devices);
}

// The serial search yields one device at most. Without one both lists stay empty, and report_found
// gives the same text and exit 1 as an empty network search.
int discover_on_serial(Session& session, Report& report) {
    if (const int code = open_serial(session, report); code != kExitOk) {
        return code;
    }
    QJsonArray devices;
    std::vector<std::string> entries;
    if (const auto found = search_serial(session)) {
        devices.append(serial_entry(*found));
        entries.push_back(found->name);
    }
    return report_found(report, entries, devices);
}

std::optional<std::string> check_discover(const Invocation& invocation) {
    return search_option_problem(invocation.options);
}

// run_line has read the options into the session by now, so on_serial() already reflects them.
int run_discover(Session& session, Report& report, const Invocation&) {
    return session.on_serial() ? discover_on_serial(session, report)
                               : discover_on_network(session, report);
}

}  // namespace

std::vector<Command> discover_commands() {
    const QString details =
        "Sends the discovery request as the panel's \"scan\" does: a broadcast on the network "
        "(only matrix switchers, device type 0x82, are listed; multiviewers too with --lan), or "
        "the request on --serial. Prints one list entry per line (name_address on the network), "
        "then the status line. Exit status 1 when no device answered within the search's "
        "window (2 seconds unless --timeout).";
    // With DeviceUse::None run_line addresses no device, so the run function has to check the port
    // or open the serial line itself. The empty group makes this a top-level command, and the two
    // zeros refuse positional arguments.
    Command scan{"",
                 "scan",
                 "",
                 "Find devices (network or serial port).",
                 details,
                 DeviceUse::None,
                 0,
                 0,
                 {},
                 &run_discover,
                 &check_discover};
    // The copy is taken once scan is complete; a field set on scan after this point would not
    // reach discover.
    Command discover = scan;
    discover.name = "discover";
    discover.summary = "The same as scan.";
    return {scan, discover};
}

}  // namespace kv::cli
