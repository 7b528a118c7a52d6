#include "exchange_runner.h"

#include <algorithm>

namespace kv::gateway {
namespace {

// The longest sleep between two looks: a reply is picked up this soon.
constexpr int kMaxGapMs = 5;

}  // namespace

ExchangeRunner::ExchangeRunner() {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { step(); });
}

bool ExchangeRunner::start(std::unique_ptr<Exchange> exchange, Done done) {
    if (exchange_ || !exchange) {
        return false;
    }
    exchange_ = std::move(exchange);
    done_ = std::move(done);
    step();
    return true;
}

void ExchangeRunner::end() {
    if (!exchange_) {
        return;
    }
    exchange_->end();
    finish();
}

void ExchangeRunner::step() {
    if (!exchange_) {
        return;
    }
    if (exchange_->step() || exchange_->done()) {
        finish();
        return;
    }
    timer_.start(std::clamp(exchange_->next_step_in_ms(), 1, kMaxGapMs));
}

void ExchangeRunner::finish() {
    timer_.stop();
    // Whoever hears the end may start the next exchange on this runner.
    auto exchange = std::move(exchange_);
    Done done = std::move(done_);
    if (done) {
        done(exchange->outcome());
    }
}

}  // namespace kv::gateway
