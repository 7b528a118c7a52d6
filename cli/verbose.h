#pragma once

#include "session.h"

namespace kv::cli {

// What --verbose shows, all on standard error so standard output keeps the
// results alone. Today: the core's trace lines. The traffic printer joins here,
// watching the session's links, so that --verbose stays the one switch.
void start_verbose_output(Session& session);

// Without --verbose the trace lines go nowhere.
void silence_trace_lines();

}  // namespace kv::cli
