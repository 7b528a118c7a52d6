#include "protocol/serial_replies.h"

#include "protocol/discovery.h"
#include "protocol/commands.h"

namespace kv {

std::optional<SerialReply> scan_serial_replies(const std::uint8_t* buffer, std::size_t count,
                                               SerialReplyKind want) {
    if (buffer == nullptr) {
        return std::nullopt;
    }
    std::size_t start = 0;
    std::uint8_t last_head_type = 0;
    while (auto found = find_frame(buffer, count, last_head_type, start)) {
        const std::uint8_t* frame = buffer + found->position;
        if (want == SerialReplyKind::Discovery && found->command == command::kDiscovery) {
            if (auto name = serial_discovery_name(frame, found->length)) {
                return SerialReply{*found, std::move(*name)};
            }
        }
        if (want == SerialReplyKind::AllData && found->command == command::kGetAllData &&
            found->device_type == device_type::kMultiviewer && found->length > frame::kMinLength) {
            return SerialReply{*found, {}};
        }
        start = found->position + found->length;
    }
    return std::nullopt;
}

}  // namespace kv
