#include "device_address.h"

#include <QHostAddress>
#include <QSerialPort>
#include <QUdpSocket>
#include <cstdio>
#include <memory>

#include "app/device_search.h"
#include "exit_codes.h"
#include "link/qt_serial_port.h"
#include "protocol/commands.h"
#include "traffic/traffic_tap.h"

namespace kv::cli {
namespace {

bool is_kind(std::uint8_t type, DeviceUse use) {
    if (use == DeviceUse::Matrix) {
        return type == device_type::kMatrix81 || type == device_type::kMatrix82;
    }
    return use != DeviceUse::Multiviewer || type == device_type::kMultiviewer;
}

const char* kind_name(DeviceUse use) {
    return use == DeviceUse::Matrix ? "matrix switcher" : "multiviewer";
}

std::string hex_byte(std::uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

int select_by_address(Session& session, const DeviceRequest& request, DeviceUse use) {
    MainState& state = session.state;
    DeviceRecord record;
    record.set_address_text(request.ip);
    record.device_type = request.type.value_or(
        use == DeviceUse::Matrix ? device_type::kMatrix82 : device_type::kMultiviewer);
    record.device_number = request.number.value_or(1);
    state.m_eState = kModeNetwork;
    state.m_device_list = {};
    state.m_device_list[0] = record;
    state.m_device_list_source = DeviceListSource::Network;
    state.m_found_count = 1;
    select_list_entry(state, 0);
    return kExitOk;
}

int select_by_network_name(Session& session, Report& report, const DeviceRequest& request,
                           DeviceUse use) {
    MainState& state = session.state;
    state.m_eState = kModeNetwork;
    ConsoleView view;
    network_search(state, session.services, view);
    if (!session.messages.last_error.empty()) {
        return report.fail(kExitPortBusy, "the search could not open its socket (" +
                                              session.messages.last_error + ")");
    }
    for (int i = 0; i < state.m_found_count; ++i) {
        const DeviceRecord& record = state.m_device_list[static_cast<std::size_t>(i)];
        const std::string& entry = view.entries[static_cast<std::size_t>(i)];
        const std::string suffix = "_" + std::string(record.address_text());
        if (entry != request.name && entry != request.name + suffix) {
            continue;
        }
        if (!is_kind(record.device_type, use)) {
            return report.fail(kExitNotFound, "\"" + entry + "\" is no " + kind_name(use) +
                                                  " (device type " + hex_byte(record.device_type) +
                                                  ")");
        }
        select_list_entry(state, i);
        return kExitOk;
    }
    return report.fail(kExitNotFound, "no device named \"" + request.name + "\" answered (" +
                                          std::to_string(state.m_found_count) + " found)");
}

int select_on_serial(Session& session, Report& report, const DeviceRequest& request,
                     DeviceUse use) {
    MainState& state = session.state;
    state.m_eState = kModeSerial;
    if (request.name.empty()) {
        // The device on the line, addressed as a serial search leaves it.
        state.m_device_list_source = DeviceListSource::Serial;
        state.m_serial_device = {};
        state.m_found_count = 1;
        select_list_entry(state, 0);
        return kExitOk;
    }
    ConsoleView view;
    if (serial_search(state, session.services, view) == 0) {
        return report.fail(kExitNotFound, "no device answered on " + session.link.serial_path);
    }
    if (state.m_serial_device_name != request.name) {
        return report.fail(kExitNotFound, "the device on " + session.link.serial_path + " is \"" +
                                              state.m_serial_device_name + "\", not \"" +
                                              request.name + "\"");
    }
    if (!is_kind(state.m_serial_device_type, use)) {
        return report.fail(kExitNotFound, "\"" + request.name + "\" is no " + kind_name(use) +
                                              " (device type " +
                                              hex_byte(state.m_serial_device_type) + ")");
    }
    select_list_entry(state, 0);
    return kExitOk;
}

}  // namespace

int open_serial(Session& session, Report& report) {
    const std::string& path = session.link.serial_path;
    auto port = std::make_unique<QtSerialPort>();
    // The tool closes the port as soon as its command is out.
    port->keep_output_on_close(true);
    // Tapped, so --verbose shows the line's bytes as well as the network's.
    session.state.m_comm.set_port(
        std::make_unique<traffic::TappedSerialPort>(std::move(port), session.tap));
    if (session.state.m_comm.open_port(path, session.link.baud)) {
        return kExitOk;
    }
    // Why it failed, asked of the port itself.
    QSerialPort probe(QString::fromStdString(path));
    if (!probe.open(QIODevice::ReadWrite) && probe.error() == QSerialPort::DeviceNotFoundError) {
        return report.fail(kExitNotFound, "no serial port " + path);
    }
    const std::string why =
        probe.isOpen() ? "it refused the line settings" : probe.errorString().toStdString();
    probe.close();
    return report.fail(kExitPortBusy, "cannot open " + path + " (" + why + ")");
}

int check_local_port(Session& session, Report& report) {
    const std::uint16_t port = session.services.udp.local_port;
    if (port == 0) {
        return kExitOk;
    }
    QUdpSocket probe;
    if (probe.bind(QHostAddress::AnyIPv4, port)) {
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
    if (!session.link.serial_path.empty()) {
        code = open_serial(session, report);
        if (code == kExitOk) {
            code = select_on_serial(session, report, request, use);
        }
    } else {
        code = check_local_port(session, report);
        if (code == kExitOk) {
            code = request.ip.empty() ? select_by_network_name(session, report, request, use)
                                      : select_by_address(session, request, use);
        }
    }
    if (code == kExitOk) {
        report.set_device(device_json(session));
    }
    return code;
}

QJsonObject device_json(const Session& session) {
    QJsonObject device;
    const MainState& state = session.state;
    if (state.m_eState == kModeSerial) {
        device["link"] = "serial";
        device["port"] = QString::fromStdString(session.link.serial_path);
        device["baud"] = session.link.baud;
        if (!state.m_serial_device_name.empty()) {
            device["name"] =
                QString::fromLatin1(state.m_serial_device_name.data(),
                                    static_cast<qsizetype>(state.m_serial_device_name.size()));
        }
        return device;
    }
    device["link"] = "network";
    if (const DeviceRecord* record = selected_device(state)) {
        device["address"] = QString::fromStdString(std::string(record->address_text()));
        device["port"] = session.services.udp.device_port;
        device["type"] = record->device_type;
        device["number"] = record->device_number;
    }
    return device;
}

}  // namespace kv::cli
