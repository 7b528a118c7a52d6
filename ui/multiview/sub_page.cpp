#include "multiview/sub_page.h"

#include <QFont>
#include <QPainter>

#include "controls/dialog_units.h"
#include "controls/group_box.h"
#include "controls/page_skin.h"

namespace kv::ui {

void set_up_sub_page(QWidget* page, const char* object_name) {
    page->setObjectName(object_name);
    page->setAttribute(Qt::WA_NoMousePropagation);
    // The pages were laid out for the narrow dialog font of their platform; where
    // it is missing, a condensed face keeps the captions inside their controls.
    QFont font = page->font();
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("MS Shell Dlg 2"),
                      QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(kDialogFontPixels);
    page->setFont(font);
    page_control_colors(page);
}

CMyGroupBox* add_page_frame(QWidget* page, const char* object_name) {
    auto* frame = new CMyGroupBox(page);
    frame->setObjectName(object_name);
    frame->setGeometry(5, 5, 480, 410);
    return frame;
}

void paint_sub_page(QWidget* page, QPainter& painter) {
    paint_page_background(page, painter);
}

}  // namespace kv::ui
