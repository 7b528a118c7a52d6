/*
 * Formats a printf-style message into one string and hands it to the installed sink, or to
 * standard output when none is installed.
 */
#include "support/trace.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>

namespace kv {
namespace {

TraceSink& sink() {
    static TraceSink current;
    return current;
}

}  // namespace

void trace(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list measure;
    // The measuring pass uses up its argument list, so the second pass needs one of its own.
    va_copy(measure, args);
    const int size = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string line;
    if (size > 0) {
        // One extra byte for the terminator, cut off again below.
        line.resize(static_cast<std::size_t>(size) + 1);
        std::vsnprintf(line.data(), line.size(), format, args);
        line.resize(static_cast<std::size_t>(size));
    }
    va_end(args);

    if (sink()) {
        sink()(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

void set_trace_sink(TraceSink s) {
    sink() = std::move(s);
}

void reset_trace_sink() {
    sink() = nullptr;
}

}  // namespace kv
