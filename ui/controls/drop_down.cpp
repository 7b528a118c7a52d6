#include "controls/drop_down.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace kv::ui {

int closed_list_height(const QComboBox* list) {
    return list->sizeHint().height();
}

void set_open_list_height(QComboBox* list, int open_height) {
    // The popup's container is what opens; it exists once the view is asked for,
    // and sizing it honours its minimum height.
    if (QWidget* popup = list->view()->parentWidget()) {
        popup->setMinimumHeight(open_height);
    }
}

void place_drop_down(QComboBox* list, const QRect& given) {
    list->ensurePolished();
    list->setGeometry(given.x(), given.y(), given.width(), closed_list_height(list));
    set_open_list_height(list, given.height());
}

}  // namespace kv::ui
