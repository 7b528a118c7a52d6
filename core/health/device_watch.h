#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kv {

// Whether the watched device answers, as far as the watch knows.
enum class Answering : std::uint8_t { Unknown, Yes, No };

// What one look changed.
enum class WatchChange : std::uint8_t {
    None,
    Answering,         // the first answer since the watch began on this device
    StoppedAnswering,  // it answered (or was never heard) and now keeps silent
    Back,              // it was silent and answers again
};

// The watch's timing and judgement, on the milliseconds of the services' clock:
// when the next look is due, and what the looks so far say. It sends nothing
// itself (watch_tick does the looking).
//
// A look is due one interval after the previous one ended, so however long a
// look waits for a silent device, the operator keeps a whole interval between
// two looks. One missed answer can be a lost datagram: a device counts as
// silent only after kMissesBeforeSilent looks in a row went unanswered.
class DeviceWatch {
public:
    static constexpr int kDefaultIntervalMs = 2000;
    static constexpr int kMinIntervalMs = 500;
    static constexpr int kMaxIntervalMs = 60000;
    static constexpr int kMissesBeforeSilent = 2;

    // The first look is due one interval from now.
    void turn_on(std::int64_t now_ms);
    // Forgets what it saw; nothing is due while off.
    void turn_off();
    bool is_on() const { return on_; }

    // Clamped to kMinIntervalMs..kMaxIntervalMs; a pending look moves to one new
    // interval after the last look (or the start).
    void set_interval_ms(int ms);
    int interval_ms() const { return interval_ms_; }

    bool due(std::int64_t now_ms) const { return on_ && now_ms >= next_due_ms_; }
    std::int64_t next_due_ms() const { return next_due_ms_; }

    // The device the looks go to, by its key. Another key starts over: nothing
    // is known of the new device yet.
    void follow(const std::string& device_key);
    const std::string& device_key() const { return device_key_; }

    // One look ended at `now_ms`; the next is due an interval later.
    WatchChange note_look(bool answered, std::int64_t now_ms);
    // Nothing could be looked at (no device selected): try again an interval later.
    void skip(std::int64_t now_ms);

    Answering answering() const { return answering_; }
    std::optional<std::int64_t> last_answer_ms() const { return last_answer_ms_; }
    // The first unanswered look of the current silence; empty while it answers.
    std::optional<std::int64_t> silent_since_ms() const;
    int misses_in_a_row() const { return misses_; }

private:
    void forget();

    bool on_ = false;
    int interval_ms_ = kDefaultIntervalMs;
    std::int64_t last_look_ms_ = 0;
    std::int64_t next_due_ms_ = 0;
    std::string device_key_;
    Answering answering_ = Answering::Unknown;
    std::optional<std::int64_t> last_answer_ms_;
    std::optional<std::int64_t> first_miss_ms_;
    int misses_ = 0;
};

}  // namespace kv
