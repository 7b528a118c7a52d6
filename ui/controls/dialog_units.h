#pragma once

#include <QRect>

namespace kv::ui {

// Controls laid out in dialog units of 8-point "MS Shell Dlg": 6 x 13 base
// units, so 1.5 pixels a horizontal unit and 1.625 a vertical one, rounded as
// the dialog manager rounds (half away from zero). The same at every dpi: the
// pages that use them are drawn in design pixels.
constexpr int dialog_x(int units) {
    return (units * 6 + (units >= 0 ? 2 : -2)) / 4;
}
constexpr int dialog_y(int units) {
    return (units * 13 + (units >= 0 ? 4 : -4)) / 8;
}

inline QRect dialog_rect(int x, int y, int width, int height) {
    return QRect(dialog_x(x), dialog_y(y), dialog_x(width), dialog_y(height));
}

// A drop-down list's template height is the height of its open list; closed,
// the box is one line of the dialog font high.
inline constexpr int kClosedListHeight = 20;

// The pixel size of the pages' 8-point dialog font at 96 dpi, kept at every dpi
// since the pages do not scale.
inline constexpr int kDialogFontPixels = 11;

}  // namespace kv::ui
