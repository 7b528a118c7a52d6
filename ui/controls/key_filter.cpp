/*
 * Installs one event filter on a window's whole widget tree, extends it as children arrive, and
 * stops Enter and Esc before the addressed control sees them. A filter with a taker marks its
 * window with a property; filters further out find that mark by walking up the parents and let the
 * key pass.
 */
#include "controls/key_filter.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QWidget>

#include "support/trace.h"

namespace kv::ui {

namespace {

constexpr char kKeepsKeys[] = "kv_keeps_enter_and_escape";

// Whether `widget`, or a page around it inside `window`, has a filter of its own
// that takes Enter.
bool inside_page_that_keeps_keys(const QWidget* widget, const QWidget* window) {
    // Stops short of `window`, so a filter's own mark does not make it ignore its own page.
    for (const QWidget* w = widget; w != nullptr && w != window; w = w->parentWidget()) {
        if (w->property(kKeepsKeys).toBool()) {
            return true;
        }
    }
    return false;
}

bool is_enter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

// The trace text is kept as a pointer and must outlive the filter, which `window` owns.
EnterEscapeFilter::EnterEscapeFilter(QWidget* window, const char* trace_line, EnterTaker take_enter)
    : QObject(window),
      window_(window),
      trace_line_(trace_line),
      take_enter_(std::move(take_enter)) {
    if (take_enter_) {
        window->setProperty(kKeepsKeys, true);
    }
    watch(window);
}

void EnterEscapeFilter::watch(QObject* object) {
    // Installing the same filter twice on an object only moves it to the front, so no key is
    // handled twice.
    object->installEventFilter(this);
    for (QObject* child : object->children()) {
        if (child->isWidgetType()) {
            watch(child);
        }
    }
}

bool EnterEscapeFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ChildAdded) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType()) {
            watch(child);
        }
        // The event is only observed; the parent still receives it.
        return false;
    }
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
        return false;
    }
    // Popups (an open list) belong to their own window and keep their keys.
    if (static_cast<QWidget*>(watched)->window() != window_->window()) {
        return false;
    }
    if (inside_page_that_keeps_keys(static_cast<QWidget*>(watched), window_)) {
        return false;
    }
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (is_enter(key) && take_enter_) {
        take_enter_(static_cast<QWidget*>(watched));
        return true;
    }
    if (is_enter(key) || key == Qt::Key_Escape) {
        if (trace_line_) {
            trace("%s", trace_line_);
        }
        return true;
    }
    return false;
}

}  // namespace kv::ui
