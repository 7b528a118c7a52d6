/*
 * Draws a warning mark over a status key and words its tooltip. show_route_mark_on is the way in:
 * it finds the key's overlay by object name, creates one when a mark first needs it, and updates
 * overlay and tooltip together. The overlay is a child of the key and follows its size through an
 * event filter.
 */
#include "matrix/route_mark.h"

#include <QEvent>
#include <QPainter>

namespace kv::ui {
namespace {

const QColor kRefused(220, 30, 30);
const QColor kUnconfirmed(240, 170, 20);
constexpr int kStripeGap = 10;
constexpr int kStripeWidth = 3;
constexpr int kEdge = 3;

}  // namespace

RouteMarkOverlay::RouteMarkOverlay(QWidget* key) : QWidget(key) {
    // route_mark_of searches for this name; with another one, each new mark would stack a further
    // overlay on the key.
    setObjectName("route_mark");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(key->rect());
    key->installEventFilter(this);
    hide();
}

void RouteMarkOverlay::set_mark(RouteMark mark) {
    mark_ = mark;
    setVisible(mark != RouteMark::None);
    raise();
    // Needed as well as setVisible, because a change from Refused to Unconfirmed leaves the
    // overlay visible and only its colour differs.
    update();
}

bool RouteMarkOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

void RouteMarkOverlay::paintEvent(QPaintEvent*) {
    if (mark_ == RouteMark::None) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour = mark_ == RouteMark::Refused ? kRefused : kUnconfirmed;
    QColor stripes = colour;
    stripes.setAlpha(110);
    painter.setPen(QPen(stripes, kStripeWidth));
    const int w = width();
    const int h = height();
    // Each stripe climbs from the bottom edge to the top at 45 degrees, so the start lies h to the
    // left to reach the top-left corner: with h = 40 the first runs from (-40, 40) to (0, 0).
    for (int x = -h; x < w; x += kStripeGap) {
        painter.drawLine(x, h, x + h, 0);
    }
    painter.setPen(QPen(colour, kEdge));
    painter.setBrush(Qt::NoBrush);
    // Half the pen width is kept free on each side: the 3-pixel line centred on 1.5 covers 0 to 3
    // and is not cut off.
    painter.drawRect(QRectF(kEdge / 2.0, kEdge / 2.0, w - kEdge, h - kEdge));
}

QString route_mark_tooltip(int output, RouteMark mark, int wanted, int reported) {
    switch (mark) {
        case RouteMark::Refused:
            return reported >= 1 && reported <= 8
                       ? QString("Output %1 did not take input %2: the switcher reports input %3")
                             .arg(output)
                             .arg(wanted)
                             .arg(reported)
                       : QString("Output %1 did not take input %2: the switcher reports no input")
                             .arg(output)
                             .arg(wanted);
        case RouteMark::Unconfirmed:
            return QString(
                       "Output %1: input %2 was sent, but the switcher did not answer the "
                       "read-back")
                .arg(output)
                .arg(wanted);
        case RouteMark::None:
            break;
    }
    return {};
}

RouteMarkOverlay* route_mark_of(QWidget* key) {
    return key ? key->findChild<RouteMarkOverlay*>("route_mark", Qt::FindDirectChildrenOnly)
               : nullptr;
}

void show_route_mark_on(QWidget* key, int output, RouteMark mark, int wanted, int reported) {
    if (key == nullptr) {
        return;
    }
    RouteMarkOverlay* overlay = route_mark_of(key);
    if (overlay == nullptr) {
        if (mark == RouteMark::None) {
            return;
        }
        overlay = new RouteMarkOverlay(key);
    }
    overlay->set_mark(mark);
    key->setToolTip(route_mark_tooltip(output, mark, wanted, reported));
}

}  // namespace kv::ui
