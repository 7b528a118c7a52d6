#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace kv::sim {

using SteadyTime = std::chrono::steady_clock::time_point;

// A pipe that wakes a thread sleeping in poll() from another thread.
class WakePipe {
public:
    WakePipe();
    ~WakePipe();
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;

    bool valid() const { return read_fd_ >= 0; }
    int read_fd() const { return read_fd_; }
    void wake();
    void drain();

private:
    int read_fd_ = -1;
    int write_fd_ = -1;
};

// Actions to run at given times, in time order; equal times keep their order.
class TimedQueue {
public:
    void add(SteadyTime due, std::function<void()> action) {
        actions_.emplace(due, std::move(action));
    }
    // Runs every action that is due; returns how many.
    int run_due(SteadyTime now);
    // Milliseconds poll() may sleep before the next action, -1 for none; never
    // more than `cap_ms` when that is not negative.
    int poll_timeout(SteadyTime now, int cap_ms = -1) const;
    bool empty() const { return actions_.empty(); }
    void clear() { actions_.clear(); }

private:
    std::multimap<SteadyTime, std::function<void()>> actions_;
};

// Marks a descriptor close-on-exec and non-blocking.
bool make_nonblocking(int fd);

}  // namespace kv::sim
