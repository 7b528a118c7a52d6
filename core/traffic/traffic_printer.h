#pragma once

#include <cstdio>

#include "traffic/traffic_lines.h"
#include "traffic/traffic_record.h"

namespace kv::traffic {

// Prints every line of the traffic to a stream as format_line() gives it, one
// per text line, flushed at once. Set it on a tap; flush() at the end prints a
// serial frame still waiting for its last bytes.
class Printer final : public Recorder {
public:
    explicit Printer(std::FILE* out) : out_(out) {}
    ~Printer() override { flush(); }
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    void record(const Record& record) override;
    void flush();

private:
    void print(const std::vector<Line>& lines);

    std::FILE* out_;
    LineMaker maker_;
};

}  // namespace kv::traffic
