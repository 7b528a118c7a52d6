#pragma once

#include <functional>
#include <string_view>

#include "support/printf_format.h"

namespace kv {

// The one trace function. The format is always a literal of ours; text from
// devices or the operator goes in as an argument.
void trace(const char* format, ...) KV_PRINTF_FORMAT(1, 2);

// Where trace lines go: standard output unless a test installs its own sink.
using TraceSink = std::function<void(std::string_view)>;
void set_trace_sink(TraceSink sink);
void reset_trace_sink();

}  // namespace kv
