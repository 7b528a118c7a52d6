#pragma once

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>

namespace kv::ui {

// State colours of a bitmap button; they matter to buttons without a picture
// (and to the background when the transparent background is off).
enum class ButtonColor {
    ActiveBackground,  // pressed or pointed at
    ActiveCaption,
    RestBackground,
    RestCaption,
    FocusBackground,  // at rest while holding the keyboard focus
};

// A push button drawn from one skin picture. Pure black pixels of the picture
// are not drawn, so rounded button artwork sits cleanly on the page skin.
// Pointing at the button does not change the picture (there is only one);
// with the border on, a thin raised edge shows while pointed at and a sunken
// one while pressed. Clicks are ordinary clicked() signals; Tab reaches the
// button and Space clicks it. The focus shows as a ring only once the operator
// moved it with the keyboard.
class BitmapButton : public QPushButton {
    Q_OBJECT

public:
    explicit BitmapButton(QWidget* parent = nullptr);
    BitmapButton(const QString& caption, QWidget* parent);

    // Takes the picture anew; false (and no picture) when the skin has none of
    // that ID. It is rendered from the artwork when first drawn, so a button
    // that is never shown, or changes its picture before it is shown, renders
    // nothing in vain.
    bool set_picture(int picture_id);
    int picture_id() const { return picture_id_; }
    // The picture as drawn: pure black already made see-through.
    const QPixmap& picture() const;

    void set_transparent(bool on);
    bool is_transparent() const { return transparent_; }
    void set_border(bool on);
    bool has_border() const { return border_; }
    void set_color(ButtonColor slot, const QColor& colour);
    QColor color(ButtonColor slot) const;

    // True while the pointer is over the button (pointed at).
    bool is_pointed_at() const { return pointed_at_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void init();
    bool is_active() const { return isDown() || pointed_at_; }
    // The picture's size in logical pixels, rendered or not.
    QSize picture_size() const;

    int picture_id_ = 0;
    // Rendered on first use; null until then.
    mutable QPixmap picture_;
    mutable bool rendered_ = false;
    bool transparent_ = false;
    bool border_ = true;
    bool pointed_at_ = false;
    std::array<QColor, 5> colors_;
};

// Where a picture's top-left corner goes in a button: centred (truncating)
// without a caption, so a larger picture is cropped evenly; at x 3 and
// vertically centred with a caption. Add (1, 1) while pressed.
QPoint picture_origin(QSize button, QSize picture, bool has_caption);

// The area a caption is centred in: right of the picture (from x = picture
// width + 3) when there is one, else the whole button.
QRect caption_area(QSize button, QSize picture, bool has_picture);

// The kit operations the pages use.
BitmapButton* attach_bitmap_button(QWidget* dialog, const QString& object_name,
                                   const QString& caption);
bool set_button_bitmap(BitmapButton* button, int picture_id);
void set_button_transparent(BitmapButton* button);
void set_button_border(BitmapButton* button, bool on);
void set_button_color(BitmapButton* button, ButtonColor slot, const QColor& colour);

// The usual picture-button set-up: picture, transparent background, no border.
void set_up_picture_button(BitmapButton* button, int picture_id);

}  // namespace kv::ui
