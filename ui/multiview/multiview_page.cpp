#include "multiview/multiview_page.h"

#include <QPainter>

#include "controls/key_filter.h"
#include "controls/page_skin.h"

namespace kv::ui {

CClass_16view_dlg::CClass_16view_dlg(QWidget* parent) : QWidget(parent) {
    setObjectName("multiview_page");
    new EnterEscapeFilter(this);
}

void CClass_16view_dlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint_skin_background(painter, rect(), 187);
}

}  // namespace kv::ui
