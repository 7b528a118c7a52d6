#include "device_address.h"

#include <QHostAddress>
#include <QSerialPort>
#include <QUdpSocket>
#include <cstdio>
#include <memory>

#include "app/device_search.h"
#include "exit_codes.h"
#include "protocol/commands.h"
#include "session/device_discovery.h"
#include "traffic/traffic_tap.h"
#include "transports/qt_serial_port.h"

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
    DeviceRecord record;
    record.set_address_text(request.ip);
    record.device_type = request.type.value_or(
        use == DeviceUse::Matrix ? device_type::kMatrix82 : device_type::kMultiviewer);
    record.device_number = request.number.value_or(1);
    session.target = DeviceTarget{record, LinkKind::Network};
    return kExitOk;
}

int select_by_network_name(Session& session, Report& report, const DeviceRequest& request,
                           DeviceUse use) {
    const auto found = search_network(session);
    if (!found) {
        return report.fail(kExitPortBusy, "the search could not open its socket (" +
                                              session.messages.last_error + ")");
    }
    const NetworkListing& listing = *found;
    for (int i = 0; i < listing.count; ++i) {
        const DeviceRecord& record = listing.records[static_cast<std::size_t>(i)];
        const std::string& entry = listing.entries[static_cast<std::size_t>(i)];
        const std::string suffix = "_" + std::string(record.address_text());
        if (entry != request.name && entry != request.name + suffix) {
            continue;
        }
        if (!is_kind(record.device_type, use)) {
            return report.fail(kExitNotFound, "\"" + entry + "\" is no " + kind_name(use) +
                                                  " (device type " + hex_byte(record.device_type) +
                                                  ")");
        }
        session.target = DeviceTarget{record, LinkKind::Network};
        return kExitOk;
    }
    return report.fail(kExitNotFound, "no device named \"" + request.name + "\" answered (" +
                                          std::to_string(listing.count) + " found)");
}

int select_on_serial(Session& session, Report& report, const DeviceRequest& request,
                     DeviceUse use) {
    // The device on the line, addressed as a serial search leaves it: no
    // address, type and number 00 as the serial frames carry them.
    const DeviceTarget on_line{DeviceRecord{}, LinkKind::Serial};
    if (request.name.empty()) {
        session.target = on_line;
        return kExitOk;
    }
    const auto found = discover_on_line(session.links.serial, kSearchWindowMs);
    if (!found) {
        return report.fail(kExitNotFound, "no device answered on " + session.link.serial_path);
    }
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
    session.target = on_line;
    return kExitOk;
}

}  // namespace

int open_serial(Session& session, Report& report) {
    const std::string& path = session.link.serial_path;
    auto port = std::make_unique<QtSerialPort>();
    // The tool closes the port as soon as its command is out.
    port->keep_output_on_close(true);
    // Tapped, so --verbose shows the line's bytes as well as the network's.
    SerialLink& line = session.links.serial.port();
    line.set_port(std::make_unique<traffic::TappedSerialPort>(std::move(port), session.tap));
    if (line.open_port(path, session.link.baud)) {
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
    if (session.on_serial()) {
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

std::optional<NetworkListing> search_network(Session& session) {
    NetworkListing listing;
    const bool started = broadcast_discovery(
        session.links.udp, kSearchWindowMs, [&listing](const Datagram& datagram, std::int64_t) {
            if (is_listed_reply(datagram, /*lan_multiviewers=*/false)) {
                listing.add(datagram);
            }
        });
    if (!started) {
        session.messages.error(kSearchSocketError, MessageButtons::OkCancel);
        return std::nullopt;
    }
    return listing;
}

QJsonObject device_json(const Session& session) {
    QJsonObject device;
    if (session.on_serial()) {
        device["link"] = "serial";
        device["port"] = QString::fromStdString(session.link.serial_path);
        device["baud"] = session.link.baud;
        if (!session.serial_name.empty()) {
            device["name"] = QString::fromLatin1(
                session.serial_name.data(), static_cast<qsizetype>(session.serial_name.size()));
        }
        return device;
    }
    device["link"] = "network";
    if (session.target && session.target->device) {
        const DeviceRecord& record = *session.target->device;
        device["address"] = QString::fromStdString(std::string(record.address_text()));
        device["port"] = session.services.udp.device_port;
        device["type"] = record.device_type;
        device["number"] = record.device_number;
    }
    return device;
}

}  // namespace kv::cli
