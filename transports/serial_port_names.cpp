/*
 * Asks Qt for the machine's serial ports and turns them into a sorted list of distinct, non-empty
 * names in the local 8-bit encoding.
 */
#include "transports/serial_port_names.h"

#include <QSerialPortInfo>
#include <QString>

#include <algorithm>

namespace kv {

std::vector<std::string> list_serial_port_names() {
    std::vector<std::string> names;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    names.reserve(static_cast<std::size_t>(ports.size()));
    for (const QSerialPortInfo& port : ports) {
#if defined(Q_OS_WIN)
        const QString name = port.portName();
#else
        const QString name = port.systemLocation();
#endif
        if (!name.isEmpty()) {
            names.push_back(name.toLocal8Bit().toStdString());
        }
    }
    return sort_serial_port_names(std::move(names));
}

std::vector<std::string> sort_serial_port_names(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    // std::unique drops only neighbouring repeats, so the sort must come first: COM3, COM1, COM3
    // becomes COM1, COM3, COM3 and then COM1, COM3.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace kv
