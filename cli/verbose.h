#pragma once

#include "session.h"

namespace kv::cli {

// What --verbose shows, all on standard error so standard output keeps the
// results alone: the core's trace lines, and every frame and text on the
// session's links in the traffic log's line form.
void start_verbose_output(Session& session);

// Without --verbose the trace lines go nowhere.
void silence_trace_lines();

}  // namespace kv::cli
