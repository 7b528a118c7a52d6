/*
 * Sends link traffic and trace lines to standard error, or discards the trace lines.
 */
#include "verbose.h"

#include <cstdio>

#include "support/trace.h"

namespace kv::cli {

void start_verbose_output(Session& session) {
    session.printer = std::make_unique<traffic::Printer>(stderr);
    session.tap.set_recorder(session.printer.get());
    set_trace_sink([](std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        // Tests for empty first, because back() on an empty view is undefined.
        if (line.empty() || line.back() != '\n') {
            std::fputc('\n', stderr);
        }
    });
}

void silence_trace_lines() {
    set_trace_sink([](std::string_view) {});
}

}  // namespace kv::cli
