#include "app/app_icon.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace kv::ui {
namespace {

QPixmap draw_icon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(46, 49, 54));
    p.drawRoundedRect(QRectF(0, 0, size, size), size * 0.18, size * 0.18);
    // An 8 x 8 crosspoint grid with one lit route: what the panel is for.
    const double cell = size / 10.0;
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            const bool lit = r == c || (r == 2 && c == 5);
            p.setBrush(lit ? QColor(107, 187, 105) : QColor(80, 84, 90));
            p.drawEllipse(QRectF(cell * (1 + c) + cell * 0.2, cell * (1 + r) + cell * 0.2,
                                 cell * 0.6, cell * 0.6));
        }
    }
    return pixmap;
}

}  // namespace

QIcon app_icon() {
    static const QIcon icon = [] {
        QIcon i;
        for (int size : {16, 32, 48, 64, 128, 256}) {
            i.addPixmap(draw_icon(size));
        }
        return i;
    }();
    return icon;
}

}  // namespace kv::ui
