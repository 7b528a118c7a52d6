/*
 * Writes prefixed lines to standard error and throttles repeats by kind; a refused repeat still
 * counts in its total.
 */
#include "gateway_log.h"

#include <cstdio>

namespace kv::gateway {

void log_line(const std::string& text) {
    std::fprintf(stderr, "korvelin-gateway: %s\n", text.c_str());
    std::fflush(stderr);
}

bool RateLimitedCounts::count(const std::string& kind) {
    ++totals_[kind];
    const auto now = Clock::now();
    const auto last = logged_.find(kind);
    if (last != logged_.end() && now - last->second < gap_) {
        return false;
    }
    // Only a logged event moves this time, so a steady stream still logs once per gap.
    logged_[kind] = now;
    return true;
}

std::uint64_t RateLimitedCounts::total(const std::string& kind) const {
    const auto it = totals_.find(kind);
    return it == totals_.end() ? 0 : it->second;
}

}  // namespace kv::gateway
