#include "app/exchange_driver.h"

#include <algorithm>

namespace kv::ui {
namespace {

// A reply is looked for at least this often: a datagram or a serial reply is
// taken within a few milliseconds of its arrival, whatever the exchange's own
// longest gap between looks.
constexpr int kLongestGapMs = 5;

}  // namespace

ExchangeDriver::ExchangeDriver(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &ExchangeDriver::step);
}

ExchangeDriver::~ExchangeDriver() {
    end();
}

bool ExchangeDriver::run(std::unique_ptr<Exchange> exchange, Ended ended) {
    if (!exchange || running()) {
        return false;
    }
    exchange_ = std::move(exchange);
    ended_ = std::move(ended);
    step();
    return true;
}

void ExchangeDriver::end() {
    timer_.stop();
    ended_ = nullptr;
    if (exchange_) {
        exchange_->end();
        exchange_.reset();
    }
}

void ExchangeDriver::step() {
    if (!exchange_) {
        return;
    }
    if (!exchange_->step()) {
        timer_.start(std::clamp(exchange_->next_step_in_ms(), 0, kLongestGapMs));
        emit stepped();
        return;
    }
    // Handed over before `ended` runs: it may start the next exchange.
    const AskOutcome outcome = exchange_->outcome();
    std::unique_ptr<Exchange> over = std::move(exchange_);
    Ended ended = std::move(ended_);
    ended_ = nullptr;
    if (ended) {
        ended(outcome);
    }
}

}  // namespace kv::ui
