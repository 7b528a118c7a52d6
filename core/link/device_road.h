#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/main_state.h"
#include "ports/services.h"
#include "protocol/frame.h"

namespace kv {

enum class LinkKind : std::uint8_t { Network, Serial };

// Where a command goes: a device record (its address on the network, its type
// and number in a frame's header) and the link that carries it. Usually the
// selected device over the connection mode's link, but any record will do.
struct DeviceTarget {
    std::optional<DeviceRecord> device;  // none: nothing is selected
    LinkKind link = LinkKind::Network;
};

// The pause after a frame has gone out on the network.
inline constexpr int kFramePauseMs = 10;

// The selected device over the link m_eState names; none for a mode that names
// no link.
std::optional<DeviceTarget> selected_target(const MainState& state);

std::uint8_t link_flag_of(LinkKind link);

// The header bytes of a frame to the target (type and number 0 without a device).
FrameHeader frame_header(const DeviceTarget& target);

// The one place a command leaves for a device. Network: a socket to the
// device's address, one datagram, the pause, close ("Please choose a device"
// without a device). Serial: written only while the port is open. True only
// when every byte was handed to the transport.
bool send_command(MainState& state, const Services& services, const DeviceTarget& target,
                  const std::uint8_t* bytes, std::size_t count, int pause_ms);
bool send_command(MainState& state, const Services& services, const DeviceTarget& target,
                  const Bytes& bytes, int pause_ms = kFramePauseMs);

// The same to the selected device over the connection mode's link; false for a
// mode that names no link.
bool send_to_selected(MainState& state, const Services& services, const std::uint8_t* bytes,
                      std::size_t count, int pause_ms);

// Builds a frame with the header of the selected target and sends it there with
// the frame pause; false for a mode that names no link.
bool send_frame_to_selected(MainState& state, const Services& services,
                            const std::function<Bytes(const FrameHeader&)>& build);

}  // namespace kv
