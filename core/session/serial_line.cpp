/*
 * Carries plain writes and one request at a time over the serial line. An ask empties the old
 * input, writes the request and waits out a pause; after that each step adds new bytes to the
 * line's buffer and shows the judge all of it. The exchange works on the line's own buffer and
 * busy flag, so the line must outlive it.
 */
#include "session/serial_line.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "ports/services.h"

namespace kv {
namespace {

// Reads at most this much per look, as every serial collector does.
constexpr std::size_t kReadChunk = 256;

}  // namespace

class SerialExchange final : public Exchange {
public:
    SerialExchange(SerialLine& line, const std::uint8_t* request, std::size_t count,
                   const AskBounds& bounds, Judge judge)
        : line_(line), clock_(*line.services().clock), bounds_(bounds), judge_(std::move(judge)) {
        SerialLink& port = line_.port();
        if (!port.is_open()) {
            // Uses finish() rather than close(), as the busy flag has not been set yet.
            finish(AskOutcome::NotSent);
            return;
        }
        line_.asking_ = true;
        // Set before draining and writing, so those and the pause count against the bound: with a
        // 500 ms bound and a 100 ms pause, under 400 ms may be left for looking.
        deadline_ms_ = clock_.now_ms() + bounds_.bound_ms;
        // Old bytes are dropped before the write; dropping them afterwards could lose the start of
        // the reply.
        port.drain_port();
        line_.clear_rx();
        // A short write or an error code counts as not sent, and close() frees the line for the
        // next ask.
        if (port.write_bytes(request, count) != static_cast<long long>(count)) {
            close(AskOutcome::NotSent);
            return;
        }
        pause_until_ms_ = clock_.now_ms() + bounds_.pause_after_send_ms;
    }

    ~SerialExchange() override { end(); }

    bool step() override {
        if (done()) {
            return true;
        }
        // The deadline is not checked during the pause, so even a pause longer than the bound is
        // followed by one look.
        if (clock_.now_ms() < pause_until_ms_) {
            return false;
        }
        line_.collect();
        // The judge gets everything since the request, not just the new bytes, so a reply arriving
        // in pieces can be recognised once complete.
        switch (judge_(line_.rx().data(), line_.rx_count())) {
            case Judgement::Taken:
                close(AskOutcome::Taken);
                return true;
            case Judgement::Refused:
                close(AskOutcome::Refused);
                return true;
            case Judgement::KeepWaiting:
                break;
        }
        // Tested after the judge, so a reply that is already in wins over an expired deadline. A
        // port that closed also ends as TimedOut.
        if (deadline_ms_ - clock_.now_ms() <= 0 || !line_.port().is_open()) {
            close(AskOutcome::TimedOut);
            return true;
        }
        return false;
    }

    int next_step_in_ms() const override {
        if (done()) {
            return 0;
        }
        const std::int64_t now = clock_.now_ms();
        if (now < pause_until_ms_) {
            return static_cast<int>(pause_until_ms_ - now);
        }
        // With a gap of 20 ms, 50 ms left gives 20, 7 ms left gives 7, and a passed deadline gives
        // 0.
        return static_cast<int>(
            std::clamp<std::int64_t>(deadline_ms_ - now, 0, bounds_.poll_gap_ms));
    }

    void wait(int ms) override {
        if (done() || ms <= 0) {
            return;
        }
        const std::int64_t now = clock_.now_ms();
        if (now < pause_until_ms_) {
            // A plain sleep, because early bytes would wake a wait for input although step() does
            // not look before the pause is over.
            clock_.sleep_ms(static_cast<int>(std::min<std::int64_t>(ms, pause_until_ms_ - now)));
            return;
        }
        // Asleep in the operating system until bytes come or the gap passes; a
        // port that cannot wait must not make the owner spin.
        if (!line_.port().wait_readable(ms) && line_.port().is_open() && clock_.now_ms() == now) {
            clock_.sleep_ms(ms);
        }
    }

    void end() override {
        if (!done()) {
            close(AskOutcome::Ended);
        }
    }

    bool pausing() const override { return !done() && clock_.now_ms() < pause_until_ms_; }

private:
    void close(AskOutcome outcome) {
        finish(outcome);
        line_.asking_ = false;
    }

    SerialLine& line_;
    Clock& clock_;
    AskBounds bounds_;
    Judge judge_;
    std::int64_t deadline_ms_ = 0;
    std::int64_t pause_until_ms_ = 0;
};

SerialLine::SerialLine(const Services& services) : services_(services) {}

void SerialLine::clear_rx() {
    rx_ = {};
    rx_count_ = 0;
}

void SerialLine::collect() {
    const long long waiting = link_.bytes_waiting();
    if (waiting <= 0) {
        return;
    }
    std::array<std::uint8_t, kReadChunk> chunk{};
    // Anything beyond 256 bytes stays in the port for the next look.
    const std::size_t want = std::min(static_cast<std::size_t>(waiting), chunk.size());
    const long long got = link_.read_bytes(chunk.data(), want);
    if (got > 0) {
        append_serial_rx(rx_, rx_count_, chunk.data(), static_cast<std::size_t>(got));
    }
}

bool SerialLine::send(const std::uint8_t* bytes, std::size_t count) {
    if (!link_.is_open()) {
        return false;
    }
    return link_.write_bytes(bytes, count) == static_cast<long long>(count);
}

std::unique_ptr<Exchange> SerialLine::ask(const std::uint8_t* request, std::size_t count,
                                          const AskBounds& bounds, Judge judge) {
    // The clock is checked here because the exchange dereferences it as it is built.
    if (asking_ || services_.clock == nullptr) {
        return nullptr;
    }
    return std::make_unique<SerialExchange>(*this, request, count, bounds, std::move(judge));
}

}  // namespace kv
