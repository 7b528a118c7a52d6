#include "multiview/preview_painter.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "multiview/preview.h"

namespace kv::ui {
namespace {

const QColor kBackground(152, 152, 152);
const QColor kWindowFrame(89, 187, 255);
const QColor kWindowInside(55, 55, 55);
const QColor kNumberText(60, 180, 255);
const QColor kMeterBar(89, 187, 255);

bool has_area(std::int32_t width, std::int32_t height) {
    return width > 0 && height > 0;
}

QRect to_qrect(const PreviewRect& r) {
    return QRect(r.left, r.top, r.width, r.height);
}

QColor to_qcolor(const Rgb& rgb) {
    return QColor(rgb[0], rgb[1], rgb[2]);
}

// The number sits with its text cell's top-left corner at the given point, the
// whole cell (advance x line height) painted in the window's inner colour so the
// digits read the same wherever the cell overlaps something else.
void draw_number(QPainter& painter, const QFontMetrics& metrics, QPoint cell_top_left, int number) {
    const QString text = QString::number(number);
    const QRect cell(cell_top_left, QSize(metrics.horizontalAdvance(text), metrics.height()));
    painter.fillRect(cell, kWindowInside);
    painter.drawText(QPoint(cell.left(), cell.top() + metrics.ascent()), text);
}

}  // namespace

QImage draw_preview(const MultiviewPageState& state) {
    QImage canvas(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32);
    canvas.fill(kBackground);

    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    // Plain digits in the canvas's default font; smoothing off keeps every glyph
    // pixel in the text colour.
    QFont font = painter.font();
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    painter.setPen(kNumberText);
    const QFontMetrics metrics(font, &canvas);

    for (std::size_t k = 0; k < state.m_preview_window.size(); ++k) {
        const PreviewWindow& window = state.m_preview_window[k];
        if (has_area(window.width, window.height)) {
            const QRect outer(window.left, window.top, window.width, window.height);
            painter.fillRect(outer, kWindowFrame);
            // A window too small for its inset is all frame, not an inverted fill.
            const QRect inner = outer.adjusted(2, 2, -2, -2);
            if (has_area(inner.width(), inner.height())) {
                painter.fillRect(inner, kWindowInside);
            }
            draw_number(
                painter, metrics,
                QPoint(window.left + window.width / 2 - 5, window.top + window.height / 2 - 5),
                window.number);
        }

        const PreviewRect& meter = state.m_preview_meter[k];
        if (state.m_preview_meter_on != 0 && has_area(meter.width, meter.height)) {
            painter.fillRect(to_qrect(meter), kMeterBar);
        }
        const PreviewRect& umd = state.m_preview_umd[k];
        if (state.m_preview_umd_on != 0 && has_area(umd.width, umd.height)) {
            painter.fillRect(to_qrect(umd), to_qcolor(state.m_preview_umd_rgb[k]));
        }
        const PreviewRect& resolution = state.m_preview_resolution[k];
        if (state.m_preview_resolution_on != 0 && has_area(resolution.width, resolution.height)) {
            painter.fillRect(to_qrect(resolution), to_qcolor(state.m_preview_resolution_rgb[k]));
        }
    }
    return canvas;
}

}  // namespace kv::ui
