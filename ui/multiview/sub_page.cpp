#include "multiview/sub_page.h"

#include <QFont>
#include <QPainter>

#include "controls/dialog_units.h"
#include "controls/page_skin.h"

namespace kv::ui {

void set_up_sub_page(QWidget* page, const char* object_name) {
    page->setObjectName(object_name);
    page->setAttribute(Qt::WA_NoMousePropagation);
    QFont font = page->font();
    font.setPixelSize(kDialogFontPixels);
    page->setFont(font);
    page_control_colors(page);
}

void paint_sub_page(QWidget* page, QPainter& painter) {
    paint_page_background(page, painter);
}

}  // namespace kv::ui
