/*
 * Holds what exchanges share: recording the final outcome, a wrapper that runs a callback at the
 * end, and a loop that steps an exchange until it is over. The wrapper forwards each call to its
 * inner exchange, then checks whether that one has finished.
 */
#include "session/exchange.h"

#include "ports/services.h"

namespace kv {

void Exchange::end() {
    if (!done_) {
        finish(AskOutcome::Ended);
    }
}

void Exchange::finish(AskOutcome outcome) {
    done_ = true;
    outcome_ = outcome;
}

namespace {

class ThenExchange final : public Exchange {
public:
    ThenExchange(std::unique_ptr<Exchange> inner, std::function<void(AskOutcome)> then)
        : inner_(std::move(inner)), then_(std::move(then)) {
        // The inner exchange may have finished while it was being built; the callback then runs
        // before then() returns.
        settle();
    }
    // Dropping the wrapper early still ends the inner exchange and runs the callback.
    ~ThenExchange() override { end(); }

    bool step() override {
        if (!done()) {
            inner_->step();
            settle();
        }
        return done();
    }
    int next_step_in_ms() const override { return done() ? 0 : inner_->next_step_in_ms(); }
    void wait(int ms) override {
        if (!done()) {
            inner_->wait(ms);
        }
    }
    void end() override {
        if (!done()) {
            inner_->end();
            settle();
        }
    }
    bool pausing() const override { return !done() && inner_->pausing(); }

private:
    void settle() {
        if (inner_->done() && !done()) {
            // Marked done before the callback, so a step or end made from inside it cannot run it
            // twice.
            finish(inner_->outcome());
            if (then_) {
                then_(outcome());
            }
        }
    }

    std::unique_ptr<Exchange> inner_;
    std::function<void(AskOutcome)> then_;
};

}  // namespace

std::unique_ptr<Exchange> then(std::unique_ptr<Exchange> exchange,
                               std::function<void(AskOutcome)> then) {
    if (!exchange) {
        return nullptr;
    }
    return std::make_unique<ThenExchange>(std::move(exchange), std::move(then));
}

AskOutcome run_to_end(Exchange& exchange, const Services& services) {
    while (!exchange.step()) {
        if (services.while_waiting && !exchange.pausing()) {
            services.while_waiting();
        }
        // The hook may have ended the exchange, so look again before sleeping.
        if (exchange.done()) {
            break;
        }
        exchange.wait(exchange.next_step_in_ms());
    }
    return exchange.outcome();
}

}  // namespace kv
