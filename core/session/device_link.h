#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "devices/device_record.h"
#include "session/exchange.h"
#include "session/link_turns.h"

namespace kv {

class SerialLine;
class UdpPort;

// A link to one device: its commands go out through send(), its requests
// through ask(). The UDP and serial links below are the panel's; a test fake
// or another transport implements the same.
class DeviceLink {
public:
    virtual ~DeviceLink() = default;

    // One command as it is, then `pause_ms` (the network's pause after a
    // frame). True only when every byte was handed to the transport.
    virtual bool send(const std::uint8_t* bytes, std::size_t count, int pause_ms) = 0;
    // Sends the request and collects what comes back until the judge takes or
    // refuses it or the bound passes. None when the link cannot ask now (it is
    // another ask's, or it has no clock).
    virtual std::unique_ptr<Exchange> ask(const std::uint8_t* request, std::size_t count,
                                          const AskBounds& bounds, Judge judge) = 0;
    // The turns of every device that shares this link.
    virtual LinkTurns& turns() = 0;
};

// A device on the network through the shared UDP port: its datagrams go to the
// record's address, and only datagrams from that address are its replies.
class UdpDeviceLink final : public DeviceLink {
public:
    UdpDeviceLink(UdpPort& port, std::optional<DeviceRecord> device);
    bool send(const std::uint8_t* bytes, std::size_t count, int pause_ms) override;
    std::unique_ptr<Exchange> ask(const std::uint8_t* request, std::size_t count,
                                  const AskBounds& bounds, Judge judge) override;
    LinkTurns& turns() override;

private:
    const DeviceRecord* device() const { return device_ ? &*device_ : nullptr; }

    UdpPort& port_;
    std::optional<DeviceRecord> device_;
};

// The device on the serial line: its frames name no device, so whatever the
// line carries back is its reply.
class SerialDeviceLink final : public DeviceLink {
public:
    explicit SerialDeviceLink(SerialLine& line);
    bool send(const std::uint8_t* bytes, std::size_t count, int pause_ms) override;
    std::unique_ptr<Exchange> ask(const std::uint8_t* request, std::size_t count,
                                  const AskBounds& bounds, Judge judge) override;
    LinkTurns& turns() override;

private:
    SerialLine& line_;
};

}  // namespace kv
