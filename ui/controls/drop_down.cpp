#include "controls/drop_down.h"

#include <QAbstractItemView>
#include <QFrame>

namespace kv::ui {

namespace {

void set_popup_minimum_height(QComboBox* list, int open_height) {
    // The popup's container is what opens; it exists once the view is asked for,
    // and sizing it honours its minimum height.
    if (QWidget* popup = list->view()->parentWidget()) {
        popup->setMinimumHeight(open_height);
    }
}

}  // namespace

bool DropDownList::has_popup() const {
    // The container is the list's only pop-up child, made with its view.
    for (const QFrame* child : findChildren<QFrame*>(Qt::FindDirectChildrenOnly)) {
        if (child->windowType() == Qt::Popup) {
            return true;
        }
    }
    return false;
}

void DropDownList::showPopup() {
    const bool first = !has_popup();
    QWidget* popup = view()->parentWidget();
    if (first && popup != nullptr && !isEnabled()) {
        // Qt disables a list's pop-up with the list, but a pop-up made for a list
        // that is already disabled starts enabled. Disabled the way the list would
        // have disabled it (not on its own account), it follows the list again
        // when the list is enabled.
        popup->setEnabled(false);
        popup->setAttribute(Qt::WA_ForceDisabled, false);
    }
    if (open_height_ > 0) {
        set_popup_minimum_height(this, open_height_);
    }
    QComboBox::showPopup();
}

int closed_list_height(const QComboBox* list) {
    return list->sizeHint().height();
}

void set_open_list_height(QComboBox* list, int open_height) {
    if (auto* lazy = qobject_cast<DropDownList*>(list)) {
        lazy->set_open_height(open_height);
        return;
    }
    set_popup_minimum_height(list, open_height);
}

void place_drop_down(QComboBox* list, const QRect& given) {
    list->ensurePolished();
    list->setGeometry(given.x(), given.y(), given.width(), closed_list_height(list));
    set_open_list_height(list, given.height());
}

}  // namespace kv::ui
