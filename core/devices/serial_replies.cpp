/*
 * Walks the frames in the serial receive buffer from its start until one answers the wanted
 * request, notes the device's type (and name, for discovery) in the main state and returns the
 * frame's place.
 */
#include "devices/serial_replies.h"

#include "devices/discovery.h"
#include "protocol/commands.h"

namespace kv {

std::optional<FoundFrame> scan_serial_replies(MainState& state, SerialReplyKind want) {
    const std::uint8_t* buffer = state.m_serial_rx_buffer.data();
    const std::size_t count = state.m_serial_rx_count;
    std::size_t start = 0;
    std::uint8_t last_head_type = 0;
    while (auto found = find_frame(buffer, count, last_head_type, start)) {
        const std::uint8_t* frame = buffer + found->position;
        if (want == SerialReplyKind::Discovery && found->command == command::kDiscovery) {
            if (auto name = serial_discovery_name(frame, found->length)) {
                state.m_serial_device_name = std::move(*name);
                state.m_serial_device_type = found->device_type;
                return found;
            }
        }
        if (want == SerialReplyKind::AllData && found->command == command::kGetAllData &&
            found->device_type == device_type::kMultiviewer) {
            state.m_serial_device_type = found->device_type;
            return found;
        }
        // Moving on by the whole frame keeps the loop advancing and keeps bytes inside this frame
        // from being taken for the head of another.
        start = found->position + found->length;
    }
    return std::nullopt;
}

}  // namespace kv
