#pragma once

#include <QColor>
#include <QFont>
#include <QPushButton>

namespace kv::ui {

// A flat push button painted as one colour with slightly rounded corners and
// a centred caption; the fill follows the button's state. The main window's
// minimise and close buttons are of this kind.
class CColorButton : public QPushButton {
    Q_OBJECT

public:
    enum State { Normal = 0, Pressed = 1, PointedAt = 2, Disabled = 3 };

    // All four fills start (46, 49, 54) and the caption (128, 128, 128).
    explicit CColorButton(QWidget* parent = nullptr);
    CColorButton(const QString& caption, QWidget* parent);

    int state() const { return state_; }
    bool focused() const { return focused_; }

    void set_caption_color(const QColor& colour);
    void set_pressed_color(const QColor& colour);
    void set_pointed_color(const QColor& colour);
    void set_normal_color(const QColor& colour);
    void set_disabled_color(const QColor& colour);

    QColor caption_color() const { return caption_; }
    QColor pressed_color() const { return pressed_; }
    QColor pointed_color() const { return pointed_; }
    QColor normal_color() const { return normal_; }
    QColor disabled_color() const { return disabled_; }
    // The fill the current state paints.
    QColor fill_color() const;

    // The caption font: a character cell 16 px high (ascent plus descent),
    // about 12 px per character, Arial-like.
    static constexpr int kCaptionCellHeight = 16;
    static QFont caption_font();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void init();
    void set_state(int state);

    int state_ = Normal;
    bool focused_ = false;
    QColor pressed_{46, 49, 54};
    QColor pointed_{46, 49, 54};
    QColor normal_{46, 49, 54};
    QColor disabled_{46, 49, 54};
    QColor caption_{128, 128, 128};
};

}  // namespace kv::ui
