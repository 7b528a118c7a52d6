#pragma once

#include <cstdint>

namespace kv {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds from an arbitrary fixed start; never goes backwards.
    virtual std::int64_t now_ms() = 0;
    virtual void sleep_ms(int ms) = 0;
};

// The steady clock of the standard library.
class SteadyClock final : public Clock {
public:
    std::int64_t now_ms() override;
    void sleep_ms(int ms) override;
};

}  // namespace kv
