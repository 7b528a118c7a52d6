#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QScrollBar>

#include "multiview_page_support.h"

namespace kv::ui {
namespace {

class MultiviewLists : public testing::Test, protected test::MultiviewPageFixture {};

// Every drop-down list of the four sub-pages: closed one line of its font high
// and clear of every other control the operator sees; open, every entry shown.
TEST_F(MultiviewLists, EveryListIsOneLineHighClosedAndShowsAllItsEntriesOpen) {
    unit_on_line();
    ASSERT_NE(choose_device(), nullptr);
    for (const char* tab : {"control_tab", "umd_tab", "color_tab", "setting_tab"}) {
        click(tab);
        QWidget* page = frame()->sub_page();
        ASSERT_NE(page, nullptr) << tab;
        std::vector<QWidget*> shown;
        for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // The group box frames the whole page by design.
            if (w->isVisible() && !qobject_cast<QGroupBox*>(w))
                shown.push_back(w);
        }
        int lists = 0;
        for (QWidget* w : shown) {
            auto* list = qobject_cast<QComboBox*>(w);
            if (!list)
                continue;
            ++lists;
            const std::string name = list->objectName().toStdString();
            const int line = list->fontMetrics().height();
            EXPECT_GE(list->height(), line) << name;
            EXPECT_LE(list->height(), line + 12) << name;
            for (QWidget* other : shown) {
                if (other != list) {
                    EXPECT_FALSE(list->geometry().intersects(other->geometry()))
                        << name << " and " << other->objectName().toStdString();
                }
            }
            list->showPopup();
            EXPECT_TRUE(list->view()->isVisible()) << name;
            EXPECT_EQ(list->view()->verticalScrollBar()->maximum(), 0) << name;
            list->hidePopup();
        }
        EXPECT_GT(lists, 0) << tab;
    }
}

}  // namespace
}  // namespace kv::ui
