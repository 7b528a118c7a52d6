#include "ports/services.h"

#include <algorithm>

namespace kv {

// Waits against a fixed end time, so time spent in while_waiting counts towards the pause.
void pause_ms(const Services& services, int ms) {
    if (services.clock == nullptr) {
        return;
    }
    constexpr int kSliceMs = 50;
    const std::int64_t end = services.clock->now_ms() + ms;
    for (;;) {
        const std::int64_t left = end - services.clock->now_ms();
        if (left <= 0) {
            return;
        }
        // For 120 ms the sleeps are about 50, 50 and 20, with a callback before the first two.
        if (services.while_waiting && left > kSliceMs) {
            services.while_waiting();
        }
        services.clock->sleep_ms(static_cast<int>(std::min<std::int64_t>(left, kSliceMs)));
    }
}

}  // namespace kv
