#include "matrix/matrix_page.h"

#include <QPainter>

#include "controls/key_filter.h"
#include "controls/page_skin.h"

namespace kv::ui {

CClass_matrix_control::CClass_matrix_control(QWidget* parent) : QWidget(parent) {
    setObjectName("matrix_page");
    new EnterEscapeFilter(this);
}

void CClass_matrix_control::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint_skin_background(painter, rect(), 229);
}

}  // namespace kv::ui
