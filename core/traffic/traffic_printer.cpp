/*
 * Feeds records to a LineMaker and writes the finished lines out, flushing the stream once per
 * batch that has any.
 */
#include "traffic/traffic_printer.h"

namespace kv::traffic {

void Printer::record(const Record& record) {
    print(maker_.take(record));
}

void Printer::flush() {
    print(maker_.flush());
}

void Printer::print(const std::vector<Line>& lines) {
    for (const Line& line : lines) {
        std::fprintf(out_, "%s\n", format_line(line).c_str());
    }
    if (!lines.empty()) {
        std::fflush(out_);
    }
}

}  // namespace kv::traffic
