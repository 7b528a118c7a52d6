#include "controls/group_box.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegion>
#include <algorithm>

namespace kv::ui {

namespace {

const QColor kFrameGrey{168, 168, 168};
const QColor kCaptionGrey{128, 128, 128};
constexpr int kCaptionLeft = 10;
constexpr int kCaptionGap = 2;  // clear space either side of the caption

}  // namespace

CMyGroupBox::CMyGroupBox(QWidget* parent) : QGroupBox(parent) {
    init();
}

CMyGroupBox::CMyGroupBox(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {
    init();
}

void CMyGroupBox::init() {
    // A frame, not a container: the parent shows through and receives clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
}

QRect CMyGroupBox::frame_rect(QSize box) {
    return QRect(2, 8, box.width() - 10, box.height() - 16);
}

void CMyGroupBox::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QString caption = title();
    const QFontMetrics metrics(font());
    QRect caption_box;
    if (!caption.isEmpty()) {
        const int caption_top = std::max(0, 8 - metrics.height() / 2);
        caption_box =
            QRect(kCaptionLeft, caption_top, metrics.horizontalAdvance(caption), metrics.height());
        // The outline stops short of the caption, so the page's background
        // shows around the words.
        painter.setClipRegion(QRegion(rect()) -
                              QRegion(caption_box.adjusted(-kCaptionGap, 0, kCaptionGap, 0)));
    }

    // A 1-px outline of QRect(x, y, w, h) covers w + 1 columns.
    const QRect outline = frame_rect(size());
    painter.setPen(QPen(kFrameGrey, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRect(outline.topLeft(), outline.size() - QSize(1, 1)), 6, 6);

    if (!caption.isEmpty()) {
        painter.setClipping(false);
        painter.setPen(kCaptionGrey);
        painter.setBackgroundMode(Qt::TransparentMode);
        painter.drawText(caption_box, Qt::AlignLeft | Qt::AlignVCenter, caption);
    }
}

}  // namespace kv::ui
