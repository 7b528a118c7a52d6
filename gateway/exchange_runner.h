#pragma once

#include <QTimer>
#include <functional>
#include <memory>

#include "session/exchange.h"

namespace kv::gateway {

// Steps one exchange between the event loop's other work: a single-shot timer
// wakes it when its next look is due, so a device that takes its time to answer
// never holds up the clients of the others.
class ExchangeRunner {
public:
    using Done = std::function<void(AskOutcome)>;

    ExchangeRunner();
    ExchangeRunner(const ExchangeRunner&) = delete;
    ExchangeRunner& operator=(const ExchangeRunner&) = delete;

    // Runs `exchange` to its end, then `done` with its outcome. False (and
    // nothing runs) when one is running already or there is none.
    bool start(std::unique_ptr<Exchange> exchange, Done done);
    bool busy() const { return exchange_ != nullptr; }
    // Ends the running exchange at once; its `done` hears Ended.
    void end();

private:
    void step();
    void finish();

    QTimer timer_;
    std::unique_ptr<Exchange> exchange_;
    Done done_;
};

}  // namespace kv::gateway
