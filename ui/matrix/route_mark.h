#pragma once

#include <QString>
#include <QWidget>

#include "matrix/matrix_view.h"

namespace kv::ui {

// Red stripes over an OUTPUT STATUS key whose route the switcher refused, amber
// ones where no read-back confirmed it. It lies over the key's picture, so the
// digit (the input the output carries) stays readable, and lets the mouse
// through to the key.
class RouteMarkOverlay : public QWidget {
    Q_OBJECT

public:
    explicit RouteMarkOverlay(QWidget* key);

    void set_mark(RouteMark mark);
    RouteMark mark() const { return mark_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RouteMark mark_ = RouteMark::None;
};

// The key's tooltip for a mark; empty for none.
QString route_mark_tooltip(int output, RouteMark mark, int wanted, int reported);

// Puts the mark on the key (creating its overlay the first time) and sets the
// tooltip. A key without a mark keeps no stripes and no tooltip.
void show_route_mark_on(QWidget* key, int output, RouteMark mark, int wanted, int reported);

// The overlay of a key, if it ever had a mark.
RouteMarkOverlay* route_mark_of(QWidget* key);

}  // namespace kv::ui
