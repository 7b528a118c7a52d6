#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>
#include <QWidget>

namespace kv::ui {

// The shared colours of edit, list and text controls on the skinned pages.
inline const QColor kControlText{60, 180, 255};
inline const QColor kControlBackground{58, 58, 58};

// The picture every multiviewer sub-page shows behind its controls.
inline constexpr int kPageBackgroundPicture = 194;

// Draws skin picture `bitmap_id` stretched over `target`, from its artwork at
// every paint (no picture is kept), with the pixels a rendering of the picture
// at its own origin has; false (nothing drawn) for a picture the skin does not
// have.
bool paint_skin_background(QPainter& painter, const QRect& target, int bitmap_id);

// A sub-page's background: picture 194 stretched over the page's whole rect
// (at its natural size in the 490 x 420 page rectangle). Call it first in the
// page's paintEvent. Always true.
bool paint_page_background(QWidget* page, QPainter& painter);

// Gives the page's line edits, text edits, lists, drop-down lists (with their
// pop-up lists) and labels light-blue text on dark grey, now and for controls
// added later; buttons and every other kind keep the standard colours.
// Calling it again changes nothing. From then on Qt's picture cache keeps
// nothing (see page_skin.cpp).
void page_control_colors(QWidget* page);

}  // namespace kv::ui
