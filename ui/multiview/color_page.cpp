#include "multiview/color_page.h"

#include <QPainter>

#include "controls/key_filter.h"
#include "multiview/sub_page.h"

namespace kv::ui {

CClass_16view_color::CClass_16view_color(MainState& state, Services& services, PreviewScreen& preview, QWidget* frame)
    : QWidget(frame), state_(state), services_(services), preview_(preview) {
    set_up_sub_page(this, "color_page");
    new EnterEscapeFilter(this, " mian  esc  \n");
}

void CClass_16view_color::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint_sub_page(this, painter);
}

}  // namespace kv::ui
