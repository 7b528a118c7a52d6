#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

#include "session/exchange.h"

namespace kv::ui {

// Runs one exchange with a device between the window's events: a timer wakes it
// when the exchange's next look is due, so the window paints, its timers fire
// and the operator's input is taken while the device is awaited. There is no
// loop inside a loop: nothing the operator does can run in the middle of a step.
class ExchangeDriver final : public QObject {
    Q_OBJECT

public:
    using Ended = std::function<void(AskOutcome)>;

    explicit ExchangeDriver(QObject* parent = nullptr);
    // A running exchange ends with the driver: whatever arrives later is dropped.
    ~ExchangeDriver() override;

    // Takes the exchange over and steps it to its end; `ended` runs once then,
    // with the outcome. False (and nothing runs) for no exchange, or while
    // another one runs.
    bool run(std::unique_ptr<Exchange> exchange, Ended ended);
    bool running() const { return exchange_ != nullptr; }
    // Ends the running exchange at once; its `ended` does not run.
    void end();

signals:
    // After every step that left the exchange running.
    void stepped();

private:
    void step();

    std::unique_ptr<Exchange> exchange_;
    Ended ended_;
    QTimer timer_;
};

}  // namespace kv::ui
