#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

namespace kv::gateway {

// One line per event on standard error; the journal adds the time.
void log_line(const std::string& text);

// Counts events of one family by kind and says when a kind may be logged
// again: at most once per `gap`, so a sender repeating a bad packet fills no
// journal.
class RateLimitedCounts {
public:
    explicit RateLimitedCounts(std::chrono::milliseconds gap = std::chrono::minutes(1))
        : gap_(gap) {}

    // Counts one of `kind`; true when it should be logged now.
    bool count(const std::string& kind);
    std::uint64_t total(const std::string& kind) const;
    const std::map<std::string, std::uint64_t>& totals() const { return totals_; }

private:
    using Clock = std::chrono::steady_clock;
    std::chrono::milliseconds gap_;
    std::map<std::string, std::uint64_t> totals_;
    std::map<std::string, Clock::time_point> logged_;
};

}  // namespace kv::gateway
