#pragma once

#include <Qt>

class QPainter;
class QRect;
class QWidget;

namespace kv::ui {

// The skinned controls draw where the keyboard focus is only once the operator
// has moved it with the keyboard (Tab or Shift+Tab) in their window; before that
// they look exactly as the skin draws them, whoever holds the focus.

// A control took the focus: a Tab or Shift+Tab marks its window for good.
void note_focus_reason(QWidget* control, Qt::FocusReason reason);

// Whether `control` holds the focus in a window where the keyboard moved it.
bool shows_keyboard_focus(const QWidget* control);

// The ring drawn inside a control's rectangle.
void paint_focus_ring(QPainter& painter, const QRect& rect);

}  // namespace kv::ui
