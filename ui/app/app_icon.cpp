#include "app/app_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace kv::ui {
namespace {

// The same file is installed for the desktop entry, so the window and the
// launcher show one picture.
const char* const kIconResource = ":/icon/korvelin-panel.svg";

QPixmap draw_icon(QSvgRenderer& renderer, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(0, 0, size, size));
    return pixmap;
}

}  // namespace

QIcon app_icon() {
    static const QIcon icon = [] {
        QIcon i;
        QSvgRenderer renderer{QString::fromLatin1(kIconResource)};
        if (!renderer.isValid()) {
            return i;
        }
        for (int size : {16, 32, 48, 64, 128, 256}) {
            i.addPixmap(draw_icon(renderer, size));
        }
        return i;
    }();
    return icon;
}

}  // namespace kv::ui
