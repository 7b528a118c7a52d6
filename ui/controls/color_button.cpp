/*
 * Keeps a small state machine for a one-colour button. Mouse, enter, leave and enabled-change
 * handlers move state_ through set_state, which repaints on a change; fill_color turns the state
 * into a colour and paintEvent draws fill, focus ring and caption in that order. The handlers pass
 * their events on to QPushButton, which still does the clicking.
 */
#include "controls/color_button.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "controls/keyboard_focus.h"

namespace kv::ui {

CColorButton::CColorButton(QWidget* parent) : QPushButton(parent) {
    init();
}

CColorButton::CColorButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    init();
}

void CColorButton::init() {
    setAutoDefault(false);
    setDefault(false);
    // Without tracking, moves arrive only while a mouse button is held, and mouseMoveEvent could
    // not turn Normal into PointedAt under a resting hand.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // A disabled parent can disable the button during base construction, when this class's
    // changeEvent is not yet reached, so the state is picked up here.
    if (!isEnabled()) {
        state_ = Disabled;
    }
}

QFont CColorButton::caption_font() {
    // Built at the first call and shared by all buttons, so the measuring below runs once. It
    // needs the GUI application to exist.
    static const QFont font = [] {
        QFont f;
        f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                       QStringLiteral("Arimo"), QStringLiteral("DejaVu Sans")});
        // "Height 16" is the character cell, ascent plus descent, as a GDI font
        // height is; the glyphs' em is smaller by the font's internal leading.
        int em = kCaptionCellHeight;
        f.setPixelSize(em);
        // Shrinks the em one pixel at a time until ascent plus descent fit in 16. The floor of 1
        // ends the loop for a font that never fits.
        while (em > 1 && QFontMetrics(f).height() > kCaptionCellHeight) {
            f.setPixelSize(--em);
        }
        f.setWeight(QFont::Normal);
        f.setItalic(false);
        f.setUnderline(false);
        f.setStrikeOut(false);
        // The caption font is wide: about 12 px per character at 16 px high.
        const int average = QFontMetrics(f).averageCharWidth();
        if (average > 0) {
            f.setStretch(std::clamp(static_cast<int>(std::lround(1200.0 / average)), 1, 4000));
        }
        return f;
    }();
    return font;
}

void CColorButton::set_state(int state) {
    if (state_ != state) {
        state_ = state;
        update();
    }
}

void CColorButton::set_caption_color(const QColor& colour) {
    caption_ = colour;
    update();
}

void CColorButton::set_pressed_color(const QColor& colour) {
    pressed_ = colour;
    update();
}

void CColorButton::set_pointed_color(const QColor& colour) {
    pointed_ = colour;
    update();
}

void CColorButton::set_normal_color(const QColor& colour) {
    normal_ = colour;
    update();
}

void CColorButton::set_disabled_color(const QColor& colour) {
    disabled_ = colour;
    update();
}

QColor CColorButton::fill_color() const {
    // The enabled flag is asked first, so a disabled button gets its disabled fill whatever state_
    // holds.
    if (!isEnabled()) {
        return disabled_;
    }
    switch (state_) {
        case Pressed:
            return pressed_;
        case PointedAt:
            return pointed_;
        case Disabled:
            return disabled_;
        default:
            return normal_;
    }
}

void CColorButton::enterEvent(QEnterEvent* event) {
    if (isEnabled()) {
        set_state(isDown() ? Pressed : PointedAt);
    }
    QPushButton::enterEvent(event);
}

void CColorButton::leaveEvent(QEvent* event) {
    if (isEnabled()) {
        set_state(Normal);
    }
    QPushButton::leaveEvent(event);
}

void CColorButton::mouseMoveEvent(QMouseEvent* event) {
    // Qt keeps the pointer grabbed while a button is held, so leaving the
    // button mid-press shows up here rather than as a leave event.
    if (isEnabled()) {
        if (!rect().contains(event->position().toPoint())) {
            // While the pointer is inside, Pressed is left alone. After a drag out and back in,
            // the state is PointedAt, because the drag out had already set Normal.
            set_state(Normal);
        } else if (state_ == Normal) {
            set_state(PointedAt);
        }
    }
    QPushButton::mouseMoveEvent(event);
}

void CColorButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && isEnabled()) {
        set_state(Pressed);
    }
    QPushButton::mousePressEvent(event);
}

void CColorButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && isEnabled()) {
        // Set before the base class runs, because that call emits clicked(). A slot that disables
        // the button then leaves it Disabled, which a later assignment would overwrite.
        set_state(rect().contains(event->position().toPoint()) ? PointedAt : Normal);
    }
    QPushButton::mouseReleaseEvent(event);
}

void CColorButton::focusInEvent(QFocusEvent* event) {
    note_focus_reason(this, event->reason());
    focused_ = true;
    update();
    QPushButton::focusInEvent(event);
}

void CColorButton::focusOutEvent(QFocusEvent* event) {
    focused_ = false;
    update();
    QPushButton::focusOutEvent(event);
}

void CColorButton::changeEvent(QEvent* event) {
    // Also arrives when a parent is enabled or disabled. A button enabled under the pointer starts
    // Normal and becomes PointedAt at the next move.
    if (event->type() == QEvent::EnabledChange) {
        set_state(isEnabled() ? Normal : Disabled);
    }
    QPushButton::changeEvent(event);
}

void CColorButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QColor fill = fill_color();
    // Pen and brush of one colour: a flat fill whose corners are just rounded.
    painter.setPen(QPen(fill, 1));
    painter.setBrush(fill);
    // A 1-px outline covers one column and row more than its rectangle, so a 100 wide button
    // passes 99 to fill x 0 to 99.
    painter.drawRoundedRect(QRect(0, 0, width() - 1, height() - 1), 1.5, 1.5);

    // The focus is drawn only once the operator moved it with the keyboard.
    if (shows_keyboard_focus(this)) {
        paint_focus_ring(painter, rect());
    }
    const QString caption = text();
    if (caption.isEmpty()) {
        return;
    }
    const QFont font = caption_font();
    const QFontMetrics metrics(font);
    const int text_width = metrics.horizontalAdvance(caption);
    const int text_height = metrics.height();
    // A caption wider than the button gets a negative x and is cut at both ends: width 40 and text
    // 60 give 20 - 30 = -10.
    const int x = width() / 2 - text_width / 2;
    const int y = height() / 2 - text_height / 2;
    painter.setFont(font);
    painter.setPen(caption_);
    painter.setBackgroundMode(Qt::TransparentMode);
    // drawText takes the baseline here, not the top, hence the added ascent.
    painter.drawText(x, y + metrics.ascent(), caption);
}

}  // namespace kv::ui
