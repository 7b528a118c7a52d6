#pragma once

#include <QWidget>

class QPainter;

namespace kv::ui {

class CMyGroupBox;

// What every multiviewer sub-page shares: the page background (picture 194),
// the shared control colours, the 8-point dialog font at its 96-dpi size, and
// mouse presses kept to itself so they never drag the main window.
void set_up_sub_page(QWidget* page, const char* object_name);

// The framed group every sub-page draws around its controls: at (5, 5),
// 480 x 410 pixels.
CMyGroupBox* add_page_frame(QWidget* page, const char* object_name);

// Paints the background and, when given, the page's own 1-pixel black line.
void paint_sub_page(QWidget* page, QPainter& painter);

}  // namespace kv::ui
