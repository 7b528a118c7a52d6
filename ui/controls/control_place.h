#pragma once

#include <QWidget>

#include "support/design_scale.h"

namespace kv::ui {

// Puts a control where a placement table says, in the window's pixels.
inline void set_geometry(QWidget* widget, const ControlPlace& place) {
    widget->setGeometry(place.x, place.y, place.width, place.height);
}

}  // namespace kv::ui
