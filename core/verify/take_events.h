#pragma once

#include <cstdint>
#include <vector>

namespace kv {

// One output whose route a verified take did not see taken.
struct RefusedTake {
    int output = 0;             // 1..8
    std::uint8_t wanted = 0;    // the input the take asked for
    std::uint8_t reported = 0;  // the input the read-back showed; 0 without one
    bool answered = false;      // false: no read-back came, the route is unconfirmed
};

struct MultiviewDifference;

// Who hears about takes that went wrong (a traffic log, for one). Optional: the
// services carry none unless something listens.
class TakeEvents {
public:
    virtual ~TakeEvents() = default;
    // Once per marked output of a verified take, in output order.
    virtual void take_refused(const RefusedTake& refused) = 0;
    // A multiviewer read back after a recall differs from what was sent.
    virtual void recall_differs(const std::vector<MultiviewDifference>& differences) {
        (void)differences;
    }
};

}  // namespace kv
