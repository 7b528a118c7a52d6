#pragma once

#include <QGroupBox>
#include <QRect>
#include <QSize>

namespace kv::ui {

// The pages' frame: a thin grey rounded outline drawn over the page's own
// background (nothing is filled), with an optional grey caption near the top
// left. The box lets mouse clicks through to the controls it surrounds.
class CMyGroupBox : public QGroupBox {
    Q_OBJECT

public:
    explicit CMyGroupBox(QWidget* parent = nullptr);
    CMyGroupBox(const QString& caption, QWidget* parent);

    // The pixels the outline runs on: (2, 8) to (width - 8, height - 8) with
    // the right and bottom edge exclusive, so for 480 x 410 the lines lie on
    // x 2 and 471, y 8 and 401.
    static QRect frame_rect(QSize box);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void init();
};

}  // namespace kv::ui
