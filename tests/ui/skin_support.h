#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <cstdlib>
#include <functional>

namespace kv::ui::test {

// The pointer leaves, as the platform would report it.
inline void point_away(QWidget* widget) {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &leave);
}

inline QImage grab_rgb(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A top-level widget that fills itself with one colour, so a grab shows
// exactly which pixels a child left to its parent.
class SolidParent : public QWidget {
public:
    explicit SolidParent(QColor fill) : fill_(fill) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), fill_);
    }

private:
    QColor fill_;
};

// A top-level page that paints with the given function.
class PaintedPage : public QWidget {
public:
    explicit PaintedPage(std::function<void(QWidget*, QPainter&)> paint)
        : paint_(std::move(paint)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paint_(this, painter);
    }

private:
    std::function<void(QWidget*, QPainter&)> paint_;
};

inline QColor pixel_at(const QImage& image, int x, int y) {
    return QColor(image.pixel(x, y));
}

inline bool near_colour(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Pixels of `image` inside `area` within `tolerance` of `colour` per channel.
inline int count_near(const QImage& image, QRect area, QColor colour, int tolerance) {
    int count = 0;
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += near_colour(pixel_at(image, x, y), colour, tolerance) ? 1 : 0;
        }
    }
    return count;
}

// Bounding box of the pixels near `colour`; empty when there are none.
inline QRect bounds_of(const QImage& image, QColor colour, int tolerance) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (near_colour(pixel_at(image, x, y), colour, tolerance)) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

}  // namespace kv::ui::test
