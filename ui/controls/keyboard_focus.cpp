#include "controls/keyboard_focus.h"

#include <QPainter>
#include <QWidget>

namespace kv::ui {
namespace {

constexpr char kKeyboardFocusSeen[] = "kv_keyboard_focus_seen";

// The skin's light blue, clear on the grey and green keys and on the dark pages.
const QColor kRingColour(60, 180, 255);

}  // namespace

void note_focus_reason(QWidget* control, Qt::FocusReason reason) {
    if (control == nullptr) {
        return;
    }
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
        control->window()->setProperty(kKeyboardFocusSeen, true);
    }
}

bool shows_keyboard_focus(const QWidget* control) {
    return control != nullptr && control->hasFocus() &&
           control->window()->property(kKeyboardFocusSeen).toBool();
}

void paint_focus_ring(QPainter& painter, const QRect& rect) {
    // Two pixels wide, one in from every edge.
    const QRect ring = rect.adjusted(1, 1, -1, -1);
    if (ring.width() < 4 || ring.height() < 4) {
        return;
    }
    painter.fillRect(QRect(ring.left(), ring.top(), ring.width(), 2), kRingColour);
    painter.fillRect(QRect(ring.left(), ring.bottom() - 1, ring.width(), 2), kRingColour);
    painter.fillRect(QRect(ring.left(), ring.top(), 2, ring.height()), kRingColour);
    painter.fillRect(QRect(ring.right() - 1, ring.top(), 2, ring.height()), kRingColour);
}

}  // namespace kv::ui
