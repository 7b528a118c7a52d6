#pragma once

#include <optional>

#include "app/main_state.h"
#include "protocol/frame.h"

namespace kv {

enum class SerialReplyKind { Discovery, AllData };

// The serial reply dispatcher: looks through the accumulation buffer for the
// first reply of the wanted kind, stepping over whole frames it cannot use (our
// own echoed request, a discovery reply without a name, get-all-data from a
// device that is not a multiviewer). A discovery reply sets the serial device's
// name and type; the caller applies a get-all-data reply.
std::optional<FoundFrame> scan_serial_replies(MainState& state, SerialReplyKind want);

}  // namespace kv
