#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace kv {

struct Services;

// How an ask ended.
enum class AskOutcome {
    NotSent,   // the request never went out (no device, no socket, port closed)
    Taken,     // a reply was accepted
    Refused,   // the judge turned down what came and the ask ended there
    TimedOut,  // the bound passed without a reply
    Ended,     // ended early by its owner (a scan, another device, the window
               // closing); whatever comes later is dropped
};

// What a judge makes of what the device sent so far: one datagram on the
// network, the bytes collected since the request on the serial line.
enum class Judgement { KeepWaiting, Taken, Refused };
using Judge = std::function<Judgement(const std::uint8_t* bytes, std::size_t count)>;

// The time bounds of one ask.
struct AskBounds {
    int pause_after_send_ms = 0;      // before the first look for a reply
    int bound_ms = 0;                 // network: from just before the request leaves;
                                      // serial: from the start of the ask
    int poll_gap_ms = 20;             // serial: the longest sleep between two looks
    std::size_t max_reply_bytes = 0;  // network: a longer datagram is no reply
};

// One request sent and its reply awaited. Whoever owns it steps it: the window
// between its events (so it stays responsive), the command line in a loop that
// sleeps in the operating system between steps. A step never blocks.
class Exchange {
public:
    virtual ~Exchange() = default;

    // Looks at what arrived and at the clock; true once the outcome is final.
    virtual bool step() = 0;
    bool done() const { return done_; }
    AskOutcome outcome() const { return outcome_; }
    // The longest the owner may wait before the next step; 0 once done.
    virtual int next_step_in_ms() const = 0;
    // Sleeps in the operating system until something may have arrived or `ms`
    // passed (the command line's way of waiting).
    virtual void wait(int ms) = 0;
    // Ends the exchange at once with Ended, unless it was over already.
    virtual void end();
    // In the pause right after the request left, before the first look for a
    // reply.
    virtual bool pausing() const { return false; }

protected:
    void finish(AskOutcome outcome);

private:
    bool done_ = false;
    AskOutcome outcome_ = AskOutcome::NotSent;
};

// Steps the exchange to its end, asleep between steps. The services' waiting
// hook (the window's repaint) runs before a wait for the reply, not in the
// short pause after the request: an exchange answered at once lets nothing else
// run in its middle.
AskOutcome run_to_end(Exchange& exchange, const Services& services);

// The same exchange, with `then` run once as it ends, whatever ended it (its
// outcome is handed over): what a request does once answered or given up.
std::unique_ptr<Exchange> then(std::unique_ptr<Exchange> exchange,
                               std::function<void(AskOutcome)> then);

}  // namespace kv
