/*
 * Records operator messages and trace lines during a test so that they can be checked afterwards.
 * Messages go in order into a public list that a test may clear. Trace lines come through a sink
 * set for the object's lifetime, and a mutex guards them.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "ports/operator_messages.h"
#include "support/trace.h"

namespace kv::test {

// Keeps every message the operator would have seen.
class RecordingMessages final : public OperatorMessages {
public:
    struct Shown {
        std::string text;
        bool is_error;
        MessageButtons buttons;
    };
    void error(const std::string& text, MessageButtons buttons) override {
        shown.push_back({text, true, buttons});
    }
    void notice(const std::string& text) override {
        shown.push_back({text, false, MessageButtons::Ok});
    }
    std::vector<Shown> shown;
};

// Collects trace lines while it lives.
class TraceCapture {
public:
    TraceCapture() {
        // The sink holds this object's address, so the object must stay where it is, and the
        // destructor resets the sink before the members go.
        set_trace_sink([this](std::string_view line) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.emplace_back(line);
        });
    }
    ~TraceCapture() { reset_trace_sink(); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    bool contains(const std::string& needle) const {
        // Searches a copy, so the lock is not held meanwhile.
        for (const auto& line : lines()) {
            if (line.find(needle) != std::string::npos)
                return true;
        }
        return false;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace kv::test
