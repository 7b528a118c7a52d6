#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace kv::ui {

// Swallows Enter and Esc key presses addressed to a window or any of its
// controls, so neither closes a dialog. An open drop-down list is a popup
// window of its own and keeps both keys.
//
// A page that acts on Enter itself (the UMD page confirms a box's text with it)
// hands the filter an Enter taker: Enter then goes to the taker, with the
// control it was addressed to, and is swallowed all the same; Esc still only
// leaves the trace line. The filters of the windows around such a page leave
// both keys to the page's own filter.
class EnterEscapeFilter : public QObject {
    Q_OBJECT

public:
    using EnterTaker = std::function<void(QWidget* target)>;

    // Watches `window` and every child it has now or gets later. `trace_line`,
    // if any, is traced for every key swallowed without a taker.
    explicit EnterEscapeFilter(QWidget* window, const char* trace_line = nullptr,
                               EnterTaker take_enter = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* object);

    QWidget* window_;
    const char* trace_line_;
    EnterTaker take_enter_;
};

}  // namespace kv::ui
