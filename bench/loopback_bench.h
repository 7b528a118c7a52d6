#pragma once

// What the benchmarks that run programs on loopback share: timing, a free
// port, a bounded wait that runs Qt's events, and the one line of figures.
#include <QCoreApplication>
#include <QTcpServer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace kv::bench {

using Clock = std::chrono::steady_clock;

inline double ms_since(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// A TCP port that was free a moment ago (free for UDP too, as a rule on loopback).
inline int free_tcp_port() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Runs the event loop until `done`, for at most `timeout_ms`.
template <typename Done>
bool wait_for(Done done, int timeout_ms = 5000) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done()) {
        if (Clock::now() >= end) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

inline double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

inline void print(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    std::printf("%-46s median %8.3f ms   p95 %8.3f ms   max %8.3f ms   (%zu rounds)\n", what,
                times[times.size() / 2], times[times.size() * 95 / 100], times.back(),
                times.size());
}

}  // namespace kv::bench
