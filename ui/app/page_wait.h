#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "app/exchange_driver.h"
#include "session/exchange.h"

class QWidget;

namespace kv::ui {

class CVENTALISDlg;

// A device page's read-back when it opens, run between the window's events. It
// counts from the moment the page is made (the window shows it is waiting and
// holds every action that would send), its request leaves on the window's next
// turn (no device I/O while the page is being built, in the same order and with
// the same bounds as ever), and its replies are looked for on a timer, so the
// window paints and its timers fire meanwhile. It ends with the page: a scan,
// another device or the window closing drop it, and any later reply with it.
class PageWait final : public QObject {
    Q_OBJECT

public:
    using Start = std::function<std::unique_ptr<Exchange>()>;
    // None: nothing was read (no link to ask over).
    using Ended = std::function<void(std::optional<AskOutcome>)>;

    PageWait(QWidget* page, int bound_ms, Start start, Ended ended);
    ~PageWait() override;

    // From the page's making until `ended` has run.
    bool pending() const { return pending_; }
    // Gives up before the request leaves (a page that reads back at once, in
    // its own way, instead); `ended` never runs. Nothing once the request left.
    bool cancel();

private:
    void begin();
    void finish(std::optional<AskOutcome> outcome);
    void release_window();

    QWidget* page_;
    int bound_ms_;
    Start start_;
    Ended ended_;
    ExchangeDriver driver_;
    QPointer<CVENTALISDlg> window_;
    bool pending_ = true;
    bool started_ = false;
};

}  // namespace kv::ui
