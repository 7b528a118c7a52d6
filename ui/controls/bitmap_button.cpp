/*
 * Draws a push button by hand from a background, one picture, a caption, a border and a focus
 * ring. The setters and mouse and focus handlers only store state and, where the look depends on
 * it, ask for a repaint; paintEvent then turns that state into pixels. Setting a picture merely
 * records its ID, and the first call of picture() renders it and caches the result. The free
 * functions at the end forward to these setters and accept a null button.
 */
#include "controls/bitmap_button.h"

#include <qdrawutil.h>
#include <QEnterEvent>
#include <QFile>
#include <QFocusEvent>
#include <QImage>
#include <QPainter>
#include <cmath>

#include "controls/keyboard_focus.h"
#include "controls/skin_catalogue.h"

namespace kv::ui {

namespace {

// The picture with its pure black pixels made see-through, built once per load.
QPixmap punch_out_black(const QPixmap& source) {
    // Four bytes a pixel with colour not multiplied by alpha, so each row can be read as QRgb and
    // compared by colour alone.
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The mask drops alpha, so black of any opacity matches: 0xFF000000 is cleared, while
            // 0xFF000001 stays.
            if ((row[x] & 0x00FFFFFFu) == 0u) {
                row[x] = 0u;
            }
        }
    }
    QPixmap result = QPixmap::fromImage(std::move(image));
    // Keeps the logical size: 120 device pixels at ratio 2 must still draw 60 wide.
    result.setDevicePixelRatio(source.devicePixelRatio());
    return result;
}

// The enumerators run from 0 to 4 and index the five entries of colors_; a new slot needs a longer
// array.
std::size_t slot_index(ButtonColor slot) {
    return static_cast<std::size_t>(slot);
}

}  // namespace

QPoint picture_origin(QSize button, QSize picture, bool has_caption) {
    // Integer division truncates toward zero, also for a picture larger than
    // the button: a 65 x 60 picture in a 60 x 65 button starts at (-2, 2).
    const int y = (button.height() - picture.height()) / 2;
    if (has_caption) {
        return {3, y};
    }
    return {(button.width() - picture.width()) / 2, y};
}

QRect caption_area(QSize button, QSize picture, bool has_picture) {
    if (!has_picture) {
        return QRect(QPoint(0, 0), button);
    }
    // With a caption the picture starts at x 3, so a 20 wide one covers columns 3 to 22 and the
    // caption area starts at 23.
    const int left = picture.width() + 3;
    return QRect(left, 0, button.width() - left, button.height());
}

BitmapButton::BitmapButton(QWidget* parent) : QPushButton(parent) {
    init();
}

BitmapButton::BitmapButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    init();
}

void BitmapButton::init() {
    // The parent paints under the button; the button never fills it unless
    // its transparent background is off.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
    // Enter and Esc belong to the page's key filter, not to a default button.
    setAutoDefault(false);
    setDefault(false);
    setFocusPolicy(Qt::StrongFocus);
}

bool BitmapButton::set_picture(int picture_id) {
    // The previous picture goes first: a failed load leaves none.
    picture_ = QPixmap();
    // Without this reset picture() would go on returning the null picture and never render the new
    // ID.
    rendered_ = false;
    picture_id_ = 0;
    // Only the catalogue entry and the file's presence are checked here; decoding waits for
    // picture(), so true does not promise a picture that can be drawn.
    if (find_skin(picture_id) != nullptr && QFile::exists(skin_resource_path(picture_id))) {
        picture_id_ = picture_id;
    }
    // sizeHint() follows the picture, so a surrounding layout has to ask again.
    updateGeometry();
    update();
    return picture_id_ != 0;
}

const QPixmap& BitmapButton::picture() const {
    if (!rendered_ && picture_id_ != 0) {
        // Set before loading, so a picture that fails to load stays null and is not tried again at
        // every repaint.
        rendered_ = true;
        const QPixmap loaded = skin_pixmap(picture_id_, devicePixelRatioF());
        if (!loaded.isNull()) {
            picture_ = punch_out_black(loaded);
        }
    }
    return picture_;
}

QSize BitmapButton::picture_size() const {
    if (picture_id_ == 0) {
        return {0, 0};
    }
    // What the rendering will measure: the catalogue size in whole device pixels.
    const QSize size = skin_size(picture_id_);
    const qreal dpr = devicePixelRatioF();
    // A width of 65 at ratio 1.25 is 81.25, which takes 82 device pixels; those are 65.6 logical
    // pixels, rounded to 66.
    return QSizeF(std::ceil(size.width() * dpr) / dpr, std::ceil(size.height() * dpr) / dpr)
        .toSize();
}

void BitmapButton::set_transparent(bool on) {
    transparent_ = on;
    update();
}

void BitmapButton::set_border(bool on) {
    border_ = on;
    update();
}

void BitmapButton::set_color(ButtonColor slot, const QColor& colour) {
    colors_[slot_index(slot)] = colour;
    update();
}

QColor BitmapButton::color(ButtonColor slot) const {
    const QColor& set = colors_[slot_index(slot)];
    // A slot never set holds an invalid colour and falls back to the palette; setting an invalid
    // QColor brings that fallback back.
    if (set.isValid()) {
        return set;
    }
    switch (slot) {
        case ButtonColor::ActiveCaption:
        case ButtonColor::RestCaption:
            return palette().color(QPalette::ButtonText);
        case ButtonColor::ActiveBackground:
        case ButtonColor::RestBackground:
        case ButtonColor::FocusBackground:
            break;
    }
    return palette().color(QPalette::Button);
}

QSize BitmapButton::sizeHint() const {
    if (picture_id_ != 0) {
        return picture_size();
    }
    return QPushButton::sizeHint();
}

void BitmapButton::enterEvent(QEnterEvent* event) {
    pointed_at_ = true;
    update();
    QPushButton::enterEvent(event);
}

void BitmapButton::leaveEvent(QEvent* event) {
    pointed_at_ = false;
    update();
    QPushButton::leaveEvent(event);
}

void BitmapButton::focusInEvent(QFocusEvent* event) {
    // Tab and Backtab leave a mark on the window, which shows_keyboard_focus() reads when
    // painting. The mark stays, so focus gained later by a click shows the ring too.
    note_focus_reason(this, event->reason());
    QPushButton::focusInEvent(event);
}

void BitmapButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const bool pressed = isDown();
    const bool active = is_active();

    if (!transparent_) {
        ButtonColor slot = ButtonColor::RestBackground;
        // Pressed or pointed at wins over focus, so the focus colour shows only at rest.
        if (active) {
            slot = ButtonColor::ActiveBackground;
        } else if (hasFocus()) {
            slot = ButtonColor::FocusBackground;
        }
        painter.fillRect(rect(), color(slot));
    }

    // Picture and caption move together by one pixel while pressed; background, border and ring
    // stay put.
    const QPoint shift = pressed ? QPoint(1, 1) : QPoint(0, 0);
    const QPixmap& shown = picture();
    const bool has_picture = !shown.isNull();
    // Logical pixels, the unit of size() and of the painter; the raw pixmap size would misplace
    // the picture at ratios above 1.
    const QSize shown_size = has_picture ? shown.deviceIndependentSize().toSize() : QSize(0, 0);
    const QString caption = text();

    if (has_picture) {
        painter.drawPixmap(picture_origin(size(), shown_size, !caption.isEmpty()) + shift, shown);
    }

    if (!caption.isEmpty()) {
        const QRect area = caption_area(size(), shown_size, has_picture).translated(shift);
        // A wide picture can leave no room: 58 in a 60 wide button starts the area at 61 with
        // width -1, and the caption is skipped.
        if (area.width() > 0 && area.height() > 0) {
            QColor ink = color(active ? ButtonColor::ActiveCaption : ButtonColor::RestCaption);
            // Disabled overrides both caption slots, even colours set explicitly.
            if (!isEnabled()) {
                ink = palette().color(QPalette::Disabled, QPalette::ButtonText);
            }
            painter.setPen(ink);
            painter.setBackgroundMode(Qt::TransparentMode);
            painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, caption);
        }
    }

    if (border_ && active) {
        // Flat style: nothing at rest, a thin raised edge when pointed at, a
        // sunken one while pressed.
        qDrawShadePanel(&painter, rect(), palette(), pressed, 1, nullptr);
    }
    // Painted last so that neither picture nor border covers it.
    if (shows_keyboard_focus(this)) {
        paint_focus_ring(painter, rect());
    }
}

BitmapButton* attach_bitmap_button(QWidget* dialog, const QString& object_name,
                                   const QString& caption) {
    if (dialog == nullptr) {
        return nullptr;
    }
    auto* button = new BitmapButton(caption, dialog);
    button->setObjectName(object_name);
    // Qt does not show a child added to an already visible parent by itself.
    button->show();
    return button;
}

bool set_button_bitmap(BitmapButton* button, int picture_id) {
    return button != nullptr && button->set_picture(picture_id);
}

void set_button_transparent(BitmapButton* button) {
    if (button != nullptr) {
        button->set_transparent(true);
    }
}

void set_button_border(BitmapButton* button, bool on) {
    if (button != nullptr) {
        button->set_border(on);
    }
}

void set_button_color(BitmapButton* button, ButtonColor slot, const QColor& colour) {
    if (button != nullptr) {
        button->set_color(slot, colour);
    }
}

void set_up_picture_button(BitmapButton* button, int picture_id) {
    // The result is dropped: with an unknown ID the button is still set up and shows just its
    // caption.
    set_button_bitmap(button, picture_id);
    set_button_transparent(button);
    set_button_border(button, false);
}

}  // namespace kv::ui
