#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QWidget>

#include "controls/drop_down.h"

namespace {

using kv::ui::DropDownList;

// A list of `entries` entries on a shown page, its open list at least 120 high.
struct ShownList {
    explicit ShownList(int entries) : list(new DropDownList(&page)) {
        for (int i = 1; i <= entries; ++i)
            list->addItem(QString("SDI %1").arg(i));
        list->setGeometry(10, 10, 100, 22);
        kv::ui::set_open_list_height(list, 120);
        page.resize(300, 300);
        page.show();
    }
    QWidget page;
    DropDownList* list;
};

TEST(DropDownList, MakesItsPopupOnlyWhenFirstOpenedAndOpensAtLeastItsHeight) {
    ShownList shown(2);
    EXPECT_FALSE(shown.list->has_popup());
    shown.list->showPopup();
    ASSERT_TRUE(shown.list->has_popup());
    QWidget* popup = shown.list->view()->window();
    EXPECT_TRUE(popup->isVisible());
    // Two entries need far less than 120 pixels: the open height holds.
    EXPECT_GE(popup->height(), 120);
    shown.list->hidePopup();
}

TEST(DropDownList, APopupMadeWhileTheListIsDisabledIsDisabledAndFollowsTheList) {
    ShownList shown(4);
    shown.list->setEnabled(false);
    shown.list->showPopup();
    ASSERT_TRUE(shown.list->has_popup());
    EXPECT_FALSE(shown.list->view()->isEnabled());
    shown.list->hidePopup();
    shown.list->setEnabled(true);
    EXPECT_TRUE(shown.list->view()->isEnabled());
    EXPECT_TRUE(shown.list->view()->window()->isEnabled());
}

}  // namespace
