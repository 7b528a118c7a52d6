/*
 * Runs a page's exchange while holding one wait on the main window. The constructor takes the wait
 * and queues begin, which hands the exchange to the driver; the driver's outcome comes back
 * through finish. Finishing, cancelling and destruction all end in release_window.
 */
#include "app/page_wait.h"

#include <QTimer>
#include <QWidget>

#include "app/main_window.h"

namespace kv::ui {

PageWait::PageWait(QWidget* page, int bound_ms, Start start, Ended ended)
    : QObject(page),
      page_(page),
      bound_ms_(bound_ms),
      start_(std::move(start)),
      ended_(std::move(ended)) {
    setObjectName("page_wait");
    window_ = qobject_cast<CVENTALISDlg*>(page->window());
    if (window_) {
        window_->page_wait_begins(bound_ms_);
        connect(&driver_, &ExchangeDriver::stepped, window_.data(), &CVENTALISDlg::page_wait_steps);
    }
    QTimer::singleShot(0, this, &PageWait::begin);
}

PageWait::~PageWait() {
    driver_.end();
    release_window();
}

bool PageWait::cancel() {
    if (started_ || !pending_) {
        return false;
    }
    pending_ = false;
    started_ = true;  // the queued start finds nothing to do
    release_window();
    return true;
}

void PageWait::begin() {
    if (started_) {
        return;
    }
    started_ = true;
    std::unique_ptr<Exchange> exchange = start_();
    if (!exchange) {
        finish(std::nullopt);
        return;
    }
    driver_.run(std::move(exchange), [this](AskOutcome outcome) { finish(outcome); });
}

void PageWait::finish(std::optional<AskOutcome> outcome) {
    pending_ = false;
    release_window();
    if (ended_) {
        // Emptied before the call, so the callback runs at most once; called last, because it may
        // delete the page and this object with it.
        Ended ended = std::move(ended_);
        ended_ = nullptr;
        ended(outcome);
    }
}

void PageWait::release_window() {
    if (window_) {
        window_->page_wait_ends();
        // Forgetting the window keeps the destructor, which also comes here after finish or
        // cancel, from ending the wait twice.
        window_ = nullptr;
    }
}

}  // namespace kv::ui
