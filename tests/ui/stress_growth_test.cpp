#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <cstdio>
#include <memory>
#include <string>

#include "multiview/color_page.h"
#include "multiview/control_page.h"
#include "multiview/multiview_page.h"
#include "multiview/settings_page.h"
#include "multiview/umd_page.h"
#include "multiview_page_support.h"
#include "protocol/commands.h"
#include "protocol/discovery.h"
#include "search_support.h"
#include "sim/command_log.h"
#include "sim/device.h"
#include "sim/multiviewer_device.h"
#include "stress_support.h"
#include "support/hex.h"

// The window's memory over hundreds of the actions that make pages anew: a
// rescan of the multiviewer (its page and layout page made again, the unit read
// back) and a tab change (a sub-page made again). After the first few dozen,
// which fill Qt's and the allocator's caches, the resident size must stay put:
// anything a page leaves behind when it goes adds up with the count. The unit
// is the simulator on a memory serial line with a test clock, so the waits cost
// nothing and each action is only the panel's own work.
namespace kv::ui {
namespace {

constexpr int kRepeats = 500;
constexpr int kSettled = 50;
// Far below what one page left behind per action would add over 450 actions.
constexpr long kFlatAllowanceKiB = 1024;

// What the line carries: the search's discovery request, and the read-back.
const std::string kLineDiscovery = kv::test::to_hex(build_discovery_request(link_flag::kSerial));
const std::string& kLineReadBack = test::kSerialReadBack;

class PageGrowth : public testing::Test, protected test::MemoryPanelFixture {
protected:
    void SetUp() override {
        unit_ = std::make_shared<sim::Device>(sim::MultiviewerDevice{}, log_);
        line.attach(unit_);
        state.m_eState = kModeSerial;
        ASSERT_TRUE(links.serial.port().open_port("memory", 115200));
    }

    CClass_16view_dlg* frame() { return qobject_cast<CClass_16view_dlg*>(window().page()); }

    // The window drawn as the screen would show it, before the next action.
    void show_now() {
        window().repaint();
        QApplication::processEvents();
    }

    std::size_t requests_seen(const std::string& hex) const {
        std::size_t n = 0;
        for (const auto& entry : log_->entries()) {
            if (kv::test::to_hex(entry.bytes) == hex)
                ++n;
        }
        return n;
    }

    void expect_flat(const char* what, long settled_kib, long last_kib) const {
        std::printf("%s: resident after %d %ld KiB, after %d %ld KiB\n", what, kSettled,
                    settled_kib, kRepeats, last_kib);
        // AddressSanitizer's quarantine grows by itself: only a build without it
        // says anything about the window's memory.
        if (!test::kBuiltWithAddressSanitizer) {
            EXPECT_LT(last_kib - settled_kib, kFlatAllowanceKiB)
                << what << ": " << settled_kib << " KiB after " << kSettled << ", " << last_kib
                << " KiB after " << kRepeats;
        }
    }

    std::shared_ptr<sim::CommandLog> log_ = std::make_shared<sim::CommandLog>();
    std::shared_ptr<sim::Device> unit_;
};

TEST_F(PageGrowth, FiveHundredRescansOfTheMultiviewerLeaveMemoryFlat) {
    long settled_kib = 0;
    for (int i = 1; i <= kRepeats; ++i) {
        QTest::mouseClick(window().scan_button(), Qt::LeftButton);
        ASSERT_TRUE(read_backs_done()) << "rescan " << i;
        // Each rescan finds the unit, opens its page on the layout tab and reads
        // the unit back: one discovery and one read-back on the line, no more.
        ASSERT_NE(frame(), nullptr) << "rescan " << i;
        ASSERT_EQ(frame()->current_tab(), CClass_16view_dlg::kControlTab) << "rescan " << i;
        auto* layout = qobject_cast<CClass_16view_control*>(frame()->sub_page());
        ASSERT_NE(layout, nullptr) << "rescan " << i;
        ASSERT_TRUE(layout->read_back_answered()) << "rescan " << i;
        ASSERT_EQ(log_->size(), static_cast<std::size_t>(2 * i)) << "rescan " << i;
        show_now();
        if (i == kSettled)
            settled_kib = test::resident_kib();
    }
    EXPECT_EQ(requests_seen(kLineDiscovery), static_cast<std::size_t>(kRepeats));
    EXPECT_EQ(requests_seen(kLineReadBack), static_cast<std::size_t>(kRepeats));
    EXPECT_EQ(window().device_combo()->currentText(), "MULTIVIEW");
    EXPECT_TRUE(messages.shown.empty());
    expect_flat("rescans", settled_kib, test::resident_kib());
}

TEST_F(PageGrowth, FiveHundredTabChangesLeaveMemoryFlatAndTheLayoutTabReadsBackEachTime) {
    QTest::mouseClick(window().scan_button(), Qt::LeftButton);
    ASSERT_TRUE(read_backs_done());
    ASSERT_NE(frame(), nullptr);
    const std::size_t read_backs_at_open = requests_seen(kLineReadBack);
    ASSERT_EQ(read_backs_at_open, 1u);
    // The tabs in turn, as an operator clicks them; the layout tab is last.
    const std::pair<const char*, int> tabs[] = {{"umd_tab", CClass_16view_dlg::kUmdTab},
                                                {"color_tab", CClass_16view_dlg::kColorTab},
                                                {"setting_tab", CClass_16view_dlg::kSettingTab},
                                                {"control_tab", CClass_16view_dlg::kControlTab}};
    long settled_kib = 0;
    int layout_visits = 0;
    for (int i = 1; i <= kRepeats; ++i) {
        const auto& [name, tab] = tabs[(i - 1) % 4];
        auto* button = frame()->findChild<BitmapButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(read_backs_done()) << "change " << i;
        ASSERT_EQ(frame()->current_tab(), tab) << "change " << i;
        QWidget* page = frame()->sub_page();
        switch (tab) {
            case CClass_16view_dlg::kUmdTab:
                ASSERT_NE(qobject_cast<CClass_16view_umd*>(page), nullptr) << "change " << i;
                break;
            case CClass_16view_dlg::kColorTab:
                ASSERT_NE(qobject_cast<CClass_16view_color*>(page), nullptr) << "change " << i;
                break;
            case CClass_16view_dlg::kSettingTab:
                ASSERT_NE(qobject_cast<CClass_16view_set*>(page), nullptr) << "change " << i;
                break;
            default:
                ++layout_visits;
                ASSERT_NE(qobject_cast<CClass_16view_control*>(page), nullptr) << "change " << i;
                ASSERT_TRUE(qobject_cast<CClass_16view_control*>(page)->read_back_answered());
        }
        // Showing the layout tab reads the unit back, every time; the other tabs
        // never do.
        ASSERT_EQ(requests_seen(kLineReadBack), read_backs_at_open + layout_visits)
            << "change " << i;
        show_now();
        if (i == kSettled)
            settled_kib = test::resident_kib();
    }
    EXPECT_EQ(layout_visits, kRepeats / 4);
    EXPECT_EQ(log_->size(), 2 + static_cast<std::size_t>(layout_visits));
    EXPECT_TRUE(messages.shown.empty());
    expect_flat("tab changes", settled_kib, test::resident_kib());
}

}  // namespace
}  // namespace kv::ui
