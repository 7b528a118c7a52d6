#include "controls/page_skin.h"

#include <QPixmap>
#include <QPixmapCache>

#include "controls/skin_catalogue.h"

namespace kv::ui {

namespace {

// One style sheet serves every page. Labels fill their background too, as the
// pages' static texts always have; disabled fields dim their text so an
// operator can tell them apart.
constexpr char kSheetMarker[] = "/* kv: page control colours */";
constexpr char kControlSheet[] =
    "QLineEdit, QTextEdit, QPlainTextEdit, QAbstractItemView, QComboBox, QLabel {"
    " color: rgb(60, 180, 255); background-color: rgb(58, 58, 58); }\n"
    "QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled,"
    " QAbstractItemView:disabled, QComboBox:disabled, QLabel:disabled {"
    " color: rgb(110, 125, 140); }\n";

}  // namespace

bool paint_skin_background(QPainter& painter, const QRect& target, int bitmap_id) {
    if (find_skin(bitmap_id) == nullptr || target.isEmpty()) {
        return false;
    }
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The artwork is vector: render it at the stretched size rather than
    // scaling a bitmap. Repaints of one page reuse the rendering.
    const QString key = QStringLiteral("kv-skin/%1/%2x%3@%4")
                            .arg(bitmap_id)
                            .arg(target.width())
                            .arg(target.height())
                            .arg(dpr);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = skin_pixmap_at(bitmap_id, target.size(), dpr);
        if (pixmap.isNull()) {
            return false;
        }
        QPixmapCache::insert(key, pixmap);
    }
    painter.drawPixmap(target.topLeft(), pixmap);
    return true;
}

bool paint_page_background(QWidget* page, QPainter& painter) {
    if (page != nullptr) {
        paint_skin_background(painter, page->rect(), kPageBackgroundPicture);
    }
    return true;
}

void page_control_colors(QWidget* page) {
    if (page == nullptr) {
        return;
    }
    QString sheet = page->styleSheet();
    if (sheet.contains(QLatin1String(kSheetMarker))) {
        return;
    }
    if (!sheet.isEmpty() && !sheet.endsWith(QLatin1Char('\n'))) {
        sheet += QLatin1Char('\n');
    }
    sheet += QLatin1String(kSheetMarker) + QLatin1Char('\n') + QLatin1String(kControlSheet);
    page->setStyleSheet(sheet);
}

}  // namespace kv::ui
