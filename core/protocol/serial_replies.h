#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "protocol/frame.h"

namespace kv {

enum class SerialReplyKind { Discovery, AllData };

struct SerialReply {
    FoundFrame frame;
    std::string name;  // a discovery reply's device name, one char per byte
};

// The serial reply dispatcher: looks through the first `count` bytes of the
// accumulation buffer for the first reply of the wanted kind, stepping over
// whole frames it cannot use: our own echoed request (a get-all-data frame
// without data is a request, never a reply), a discovery reply without a name,
// get-all-data from a device that is not a multiviewer. The caller applies it.
std::optional<SerialReply> scan_serial_replies(const std::uint8_t* buffer, std::size_t count,
                                               SerialReplyKind want);

}  // namespace kv
