/*
 * Decides when the next look is due and turns a run of answers and misses into one state change at
 * a time. After each look the caller reports through note_look, or skip when there was nothing to
 * ask; both restart the interval. Turning the watch on or off, or following another key, wipes the
 * judgement.
 */
#include "health/device_watch.h"

#include <algorithm>

namespace kv {

void DeviceWatch::turn_on(std::int64_t now_ms) {
    if (on_) {
        return;
    }
    forget();
    on_ = true;
    // Counts as a look for timing, so set_interval_ms has a start point before the first real one.
    last_look_ms_ = now_ms;
    next_due_ms_ = now_ms + interval_ms_;
}

void DeviceWatch::turn_off() {
    on_ = false;
    forget();
}

void DeviceWatch::set_interval_ms(int ms) {
    interval_ms_ = std::clamp(ms, kMinIntervalMs, kMaxIntervalMs);
    next_due_ms_ = last_look_ms_ + interval_ms_;
}

void DeviceWatch::follow(const std::string& device_key) {
    if (device_key == device_key_) {
        return;
    }
    // Must come before the assignment, because forget also clears the key.
    forget();
    device_key_ = device_key;
}

WatchChange DeviceWatch::note_look(bool answered, std::int64_t now_ms) {
    last_look_ms_ = now_ms;
    next_due_ms_ = now_ms + interval_ms_;
    const Answering before = answering_;
    if (answered) {
        misses_ = 0;
        first_miss_ms_.reset();
        last_answer_ms_ = now_ms;
        answering_ = Answering::Yes;
        if (before == Answering::No) {
            return WatchChange::Back;
        }
        return before == Answering::Unknown ? WatchChange::Answering : WatchChange::None;
    }
    // Misses at 4000 and 6000: the first returns None but records 4000, the second returns
    // StoppedAnswering, and the silence dates from 4000.
    if (misses_++ == 0) {
        first_miss_ms_ = now_ms;
    }
    if (misses_ < kMissesBeforeSilent || before == Answering::No) {
        return WatchChange::None;
    }
    answering_ = Answering::No;
    return WatchChange::StoppedAnswering;
}

void DeviceWatch::skip(std::int64_t now_ms) {
    last_look_ms_ = now_ms;
    next_due_ms_ = now_ms + interval_ms_;
}

std::optional<std::int64_t> DeviceWatch::silent_since_ms() const {
    return answering_ == Answering::No ? first_miss_ms_ : std::nullopt;
}

void DeviceWatch::forget() {
    device_key_.clear();
    answering_ = Answering::Unknown;
    last_answer_ms_.reset();
    first_miss_ms_.reset();
    misses_ = 0;
}

}  // namespace kv
