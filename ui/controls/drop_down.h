#pragma once

#include <QRect>

class QComboBox;

namespace kv::ui {

// A drop-down list's given height is the height of its OPEN list; closed, the
// box is one line of its font high. These place a list by that rule.

// The closed box's height: one line of the list's font in its style.
int closed_list_height(const QComboBox* list);

// The open list is never shorter than `open_height` (longer when its entries
// need it, up to the list's visible-entry limit).
void set_open_list_height(QComboBox* list, int open_height);

// Puts the list at `given`'s top-left and width, one line high, with its open
// list at least `given`'s height.
void place_drop_down(QComboBox* list, const QRect& given);

}  // namespace kv::ui
