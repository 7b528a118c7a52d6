#include <gtest/gtest.h>

#include <QLineEdit>
#include <cstdio>
#include <string>

#include "multiview/umd_page.h"
#include "multiview_page_support.h"
#include "stress_support.h"

// A thousand operator actions in a row through the real widgets, over each
// link: the unit receives every command once, in order, as the operator meant
// it, and the panel's memory does not grow with the count.
namespace kv::ui {
namespace {

using test::kBuiltWithAddressSanitizer;
using test::resident_kib;

constexpr int kActions = 1000;
constexpr int kEarly = 200;
// Room for allocator and font caches settling; a leak per action would pass it.
constexpr long kGrowthAllowanceKiB = 16 * 1024;

// Action i: window 1..16 in turn, a text of its own.
int window_of(int i) {
    return i % 16 + 1;
}
QString text_of(int i) {
    return QString("T%1").arg(i);
}

class ThousandActions : public testing::TestWithParam<bool>, protected test::MultiviewPageFixture {
protected:
    bool over_network() const { return GetParam(); }
    QLineEdit* box(int window) { return child<QLineEdit>(QString("umd_edit_%1").arg(window)); }
};

TEST_P(ThousandActions, EveryUmdTextReachesTheUnitInOrderAndMemoryStaysFlat) {
    auto unit = over_network() ? unit_on_network() : unit_on_line();
    ASSERT_NE(choose_device(), nullptr);
    click("umd_tab");
    ASSERT_NE(qobject_cast<CClass_16view_umd*>(frame()->sub_page()), nullptr);
    const std::size_t first = simulator.log()->size();

    long early_kib = 0;
    for (int i = 0; i < kActions; ++i) {
        QLineEdit* edit = box(window_of(i));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text_of(i));
        QTest::keyClick(edit, Qt::Key_Return);
        if (i + 1 == kEarly) {
            ASSERT_TRUE(simulator.log()->wait_for_size(first + kEarly, std::chrono::seconds(10)));
            early_kib = resident_kib();
        }
    }
    ASSERT_TRUE(simulator.log()->wait_for_size(first + kActions, std::chrono::seconds(10)));
    const long late_kib = resident_kib();
    std::printf("resident after %d actions: %ld KiB, after %d: %ld KiB\n", kEarly, early_kib,
                kActions, late_kib);

    // The unit's own reading of each frame: sound, acted on, the window and
    // text of that action, in the order they were typed.
    const auto entries = simulator.log()->entries();
    ASSERT_EQ(entries.size(), first + kActions);
    for (int i = 0; i < kActions; ++i) {
        const auto& entry = entries[first + static_cast<std::size_t>(i)];
        const std::string want = "UMD text: window " + std::to_string(window_of(i)) + ", \"" +
                                 text_of(i).toStdString() + "\"";
        ASSERT_NE(entry.description.find(want), std::string::npos)
            << "action " << i << ": " << entry.description;
        ASSERT_TRUE(entry.note.empty()) << "action " << i << ": " << entry.note;
        ASSERT_EQ(entry.link, over_network() ? sim::Link::network : sim::Link::serial);
    }
    for (int k = 1; k <= 16; ++k) {
        const int last = (kActions - 1 - (k - 1)) / 16 * 16 + (k - 1);
        EXPECT_EQ(unit->multiviewer()->umd_text[k - 1], text_of(last).toStdU16String());
        EXPECT_EQ(box(k)->text(), text_of(last));
    }
    EXPECT_TRUE(messages.shown.empty());
    // AddressSanitizer keeps freed memory in quarantine, so the resident size
    // grows with every action there whatever the window does: only a build
    // without it says anything about the window's memory.
    if (!kBuiltWithAddressSanitizer) {
        EXPECT_LT(late_kib - early_kib, kGrowthAllowanceKiB)
            << "after " << kEarly << ": " << early_kib << " KiB, after " << kActions << ": "
            << late_kib << " KiB";
    }
}

INSTANTIATE_TEST_SUITE_P(Links, ThousandActions, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Network" : "Serial"; });

}  // namespace
}  // namespace kv::ui
