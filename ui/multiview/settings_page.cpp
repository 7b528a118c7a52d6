#include "multiview/settings_page.h"

#include <QPainter>

#include "controls/key_filter.h"
#include "multiview/sub_page.h"

namespace kv::ui {

CClass_16view_set::CClass_16view_set(MainState& state, Services& services, PreviewScreen& preview, QWidget* frame)
    : QWidget(frame), state_(state), services_(services), preview_(preview) {
    set_up_sub_page(this, "settings_page");
    new EnterEscapeFilter(this, " mian  esc  \n");
}

void CClass_16view_set::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint_sub_page(this, painter);
}

}  // namespace kv::ui
