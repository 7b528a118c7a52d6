#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "sim/request.h"

namespace kv::sim {

// One request as a device received it, and what became of it.
struct LogEntry {
    std::uint64_t sequence = 0;  // 1, 2, ... in arrival order over the whole log
    std::string device;          // the device's label
    Link link = Link::network;
    RequestKind kind = RequestKind::junk;
    Bytes bytes;
    std::string description;  // "0x34 set window source: source 5, window 3"
    std::string note;         // why the device did not act on it; empty when it did
    std::size_t reply_size = 0;
    std::string faults;  // what the faults did to the reply; empty when nothing
};

// "#3 udp MATRIX 0x82/1 | A5 6C ... AE | 0x52 route read-back | to 0x82/0x01 link 1 | reply 29
// bytes"
std::string format_log_entry(const LogEntry& entry);

// Every request every device of a simulator received, in order. Front-end threads
// add; tests and the program read.
class CommandLog {
public:
    using Listener = std::function<void(const LogEntry&)>;

    void add(LogEntry entry);

    std::vector<LogEntry> entries() const;
    std::vector<std::string> lines() const;
    std::size_t size() const;
    void clear();

    // Waits until the log holds at least `count` entries; false when the time runs out.
    bool wait_for_size(std::size_t count, std::chrono::milliseconds timeout) const;

    // Called for each entry as it is added, on the adding thread, one call at a time.
    void set_listener(Listener listener);

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<LogEntry> entries_;
    std::uint64_t next_sequence_ = 1;
    std::mutex listener_mutex_;
    Listener listener_;
};

}  // namespace kv::sim
