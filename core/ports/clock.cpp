/*
 * Measures and sleeps on the standard steady clock, so changes to the system's wall time do not
 * disturb waits.
 */
#include "ports/clock.h"

#include <chrono>
#include <thread>

namespace kv {

std::int64_t SteadyClock::now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SteadyClock::sleep_ms(int ms) {
    if (ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

}  // namespace kv
