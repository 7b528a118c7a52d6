#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "devices/device_record.h"
#include "protocol/frame.h"
#include "session/device_link.h"
#include "session/exchange.h"
#include "session/links.h"
#include "state/multiview_unit.h"
#include "state/switcher_state.h"

namespace kv {

enum class LinkKind : std::uint8_t { Network, Serial };

// Where a command goes: a device record (its address on the network, its type
// and number in a frame's header) and the link that carries it.
struct DeviceTarget {
    std::optional<DeviceRecord> device;  // none: nothing is selected
    LinkKind link = LinkKind::Network;
};

// Whether two targets name the same unit over the same link.
bool same_device(const DeviceTarget& a, const DeviceTarget& b);

std::uint8_t link_flag_of(LinkKind link);

// The header bytes of a frame to the target (type and number 0 without a device).
FrameHeader frame_header(const DeviceTarget& target);

// The pause after a frame has gone out on the network.
inline constexpr int kFramePauseMs = 10;

// The link the target names: the shared UDP port for a device on the network,
// the serial line otherwise.
std::unique_ptr<DeviceLink> link_to(const DeviceTarget& target, Links& links);

// One device: who it is and over which link, what the panel knows of it, and
// the ways to reach it. Every command to it leaves through send() and every
// request waits through ask(); neither reaches a window or a message box (but
// the network's "Please choose a device" for a session without a device).
class DeviceSession {
public:
    DeviceSession(DeviceTarget target, Links& links);
    // The same over a link of the caller's (a fake in a test, another transport).
    DeviceSession(DeviceTarget target, Links& links, std::unique_ptr<DeviceLink> link);
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    const DeviceTarget& target() const { return target_; }
    const DeviceRecord* device() const { return target_.device ? &*target_.device : nullptr; }
    LinkKind link() const { return target_.link; }
    FrameHeader header() const { return frame_header(target_); }
    Links& links() { return links_; }
    const Services& services() const { return links_.udp.services(); }

    // One command, as it is: network, a datagram from the shared port and the
    // pause; serial, written while the line is open. True only when every byte
    // was handed to the transport. Nothing goes out while this session's own
    // ask waits.
    bool send(const std::uint8_t* bytes, std::size_t count, int pause_ms);
    bool send(const Bytes& bytes, int pause_ms = kFramePauseMs);

    // A request and its reply. Network: replies only from the device's address
    // (any port), judged one datagram at a time; serial: the bytes collected since
    // the request, judged as they grow. Devices that share a link take turns:
    // while another device's ask holds it this one waits for its turn (its bound
    // starts when its request leaves), and stepping it moves the holder on. None
    // when the link cannot ask at all.
    std::unique_ptr<Exchange> ask(const Bytes& request, const AskBounds& bounds, Judge judge);
    // While an exchange this session started is running.
    bool asking() const;

    // What the panel knows of the device.
    SwitcherState switcher;
    MultiviewUnit multiviewer;
    // The type byte the device's last reply carried (the serial line's frames
    // name no device, so this is how its kind is learned); 0 before one.
    std::uint8_t reported_type = 0;

private:
    DeviceTarget target_;
    Links& links_;
    std::unique_ptr<DeviceLink> link_;
    int asking_ = 0;
};

// The sessions a process holds, one per device (by record and link), made when
// first asked for and kept with their state.
class DeviceSessions {
public:
    explicit DeviceSessions(Links& links) : links_(links) {}

    DeviceSession& of(const DeviceTarget& target);
    std::size_t size() const { return sessions_.size(); }
    Links& links() { return links_; }
    const Links& links() const { return links_; }
    const Services& services() const { return links_.udp.services(); }

private:
    Links& links_;
    std::vector<std::unique_ptr<DeviceSession>> sessions_;
};

}  // namespace kv
