#include "controls/page_skin.h"

#include <QBackingStore>
#include <QPaintEngine>
#include <QPixmap>
#include <QPixmapCache>
#include <QTransform>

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

// Whether the painter draws on the backing store its widget's window shows.
bool on_window_surface(const QPainter& painter) {
    const auto* widget = dynamic_cast<const QWidget*>(painter.device());
    const QPaintEngine* engine = painter.paintEngine();
    if (widget == nullptr || engine == nullptr) {
        return false;
    }
    QBackingStore* store = widget->window()->backingStore();
    return store != nullptr && store->paintDevice() == engine->paintDevice();
}

}  // namespace

bool paint_skin_background(QPainter& painter, const QRect& target, int bitmap_id) {
    if (find_skin(bitmap_id) == nullptr || target.isEmpty()) {
        return false;
    }
    // Drawn from the artwork at every paint, never kept: a window-sized picture
    // costs megabytes for as long as it is kept, and a paint is clipped to what
    // needs painting. That gives the very pixels of a rendering at the
    // picture's own origin on the window's own surface, for artwork without
    // lettering anywhere in the window and for lettered artwork at the window's
    // corner; other targets (QWidget::grab(), render()) and places get the
    // picture as it always was.
    const QTransform device = painter.deviceTransform();
    const bool at_origin = device.type() <= QTransform::TxTranslate &&
                           device.map(QPointF(target.topLeft())) == QPointF(0, 0);
    if (on_window_surface(painter) && (at_origin || !skin_has_text(bitmap_id))) {
        return render_skin(painter, bitmap_id, QRectF(target));
    }
    // Qt places letters in single precision, so lettering drawn where a child
    // widget sits in its window can land a subpixel away from where the same
    // artwork rendered at its own origin puts it. Such artwork is rendered at its
    // origin, as a picture of its own, for this paint only.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap picture = skin_pixmap_at(bitmap_id, target.size(), dpr);
    if (picture.isNull()) {
        return false;
    }
    painter.drawPixmap(target.topLeft(), picture);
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
    // The style sheet gives every control of the page a palette of its own, and
    // Qt's styles keep what they draw for a control in Qt's picture cache under
    // that palette: pictures no other control will ever use. Pages are made anew
    // at every search and tab, so the cache would only grow, and emptying it
    // does not give the memory back; the styles draw afresh instead.
    QPixmapCache::setCacheLimit(0);
}

}  // namespace kv::ui
