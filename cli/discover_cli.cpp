// scan / discover: the panel's search from the command line.
#include <QJsonArray>

#include "command.h"
#include "device_address.h"
#include "app/device_search.h"
#include "exit_codes.h"

namespace kv::cli {
namespace {

QJsonObject device_entry(const Session& session, const std::string& entry, int index) {
    const MainState& state = session.state;
    QJsonObject device;
    device["entry"] = QString::fromLatin1(entry.data(), static_cast<qsizetype>(entry.size()));
    if (state.m_device_list_source == DeviceListSource::Serial) {
        device["link"] = "serial";
        device["name"] = device["entry"];
        device["type"] = state.m_serial_device_type;
        return device;
    }
    const DeviceRecord& record = state.m_device_list[static_cast<std::size_t>(index)];
    const std::string address(record.address_text());
    const std::string suffix = "_" + address;
    std::string name = entry;
    if (name.size() >= suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
        name.resize(name.size() - suffix.size());
    }
    device["link"] = "network";
    device["name"] = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    device["address"] = QString::fromStdString(address);
    device["type"] = record.device_type;
    device["number"] = record.device_number;
    return device;
}

int run_discover(Session& session, Report& report, const Invocation&) {
    if (!session.link.serial_path.empty()) {
        session.state.m_eState = kModeSerial;
        if (const int code = open_serial(session, report); code != kExitOk) {
            return code;
        }
    } else if (const int code = check_local_port(session, report); code != kExitOk) {
        return code;
    }
    ConsoleView view;
    on_scan(session.state, session.services, view);
    if (!session.messages.last_error.empty()) {
        return report.fail(kExitPortBusy,
                           "the search could not start (" + session.messages.last_error + ")");
    }
    QJsonArray devices;
    const int found = session.state.m_found_count;
    for (int i = 0; i < found && i < static_cast<int>(view.entries.size()); ++i) {
        devices.append(device_entry(session, view.entries[static_cast<std::size_t>(i)], i));
    }
    for (const std::string& entry : view.entries) {
        report.line(entry);
    }
    report.line(view.status);
    report.result()["devices"] = devices;
    report.result()["status"] = QString::fromStdString(view.status);
    if (found == 0) {
        return report.fail(kExitNotFound, "no device answered");
    }
    return kExitOk;
}

}  // namespace

std::vector<Command> discover_commands() {
    const QString details =
        "Sends the discovery request as the panel's \"scan\" does: a broadcast on the network "
        "(only matrix switchers, device type 0x82, are listed), or the request on --serial. "
        "Prints one list entry per line (name_address on the network), then the status line. "
        "Exit status 1 when no device answered within 2 seconds.";
    Command scan{"",      "scan",          "", "Find devices (network or serial port).",
                 details, DeviceUse::None, 0,  0,
                 {},      &run_discover};
    Command discover = scan;
    discover.name = "discover";
    discover.summary = "The same as scan.";
    return {scan, discover};
}

}  // namespace kv::cli
