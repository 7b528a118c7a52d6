/*
 * Adapts the shared UDP port and the serial line to one interface by forwarding each call. Both
 * links only borrow their transport, which must outlive them. The network link also keeps its own
 * device record and passes it along with each send and ask.
 */
#include "session/device_link.h"

#include "session/serial_line.h"
#include "session/udp_port.h"

namespace kv {

UdpDeviceLink::UdpDeviceLink(UdpPort& port, std::optional<DeviceRecord> device)
    : port_(port), device_(std::move(device)) {}

bool UdpDeviceLink::send(const std::uint8_t* bytes, std::size_t count, int pause_ms) {
    // Without a record the port gets a null device.
    return port_.send_to_device(device(), bytes, count, pause_ms);
}

std::unique_ptr<Exchange> UdpDeviceLink::ask(const std::uint8_t* request, std::size_t count,
                                             const AskBounds& bounds, Judge judge) {
    return port_.ask(device(), request, count, bounds, std::move(judge));
}

LinkTurns& UdpDeviceLink::turns() {
    return port_.turns();
}

SerialDeviceLink::SerialDeviceLink(SerialLine& line) : line_(line) {}

// The pause is ignored here: it belongs to network frames.
bool SerialDeviceLink::send(const std::uint8_t* bytes, std::size_t count, int) {
    return line_.send(bytes, count);
}

std::unique_ptr<Exchange> SerialDeviceLink::ask(const std::uint8_t* request, std::size_t count,
                                                const AskBounds& bounds, Judge judge) {
    return line_.ask(request, count, bounds, std::move(judge));
}

LinkTurns& SerialDeviceLink::turns() {
    return line_.turns();
}

}  // namespace kv
