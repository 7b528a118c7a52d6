#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

#include "matrix/matrix_page.h"
#include "matrix_page_support.h"
#include "multiview_page_support.h"
#include "protocol/commands.h"
#include "protocol/matrix_texts.h"
#include "protocol/multiview_codec.h"
#include "sim/faults.h"

// A page's read-back as it opens, while the device keeps the window waiting:
// the window goes on painting and firing its timers, takes no second
// read-back, sends nothing else to the device, and a scan, another device or
// closing the window ends the wait.
namespace kv::ui {
namespace {

using namespace std::chrono_literals;

sim::MultiviewerDevice nine_window_unit() {
    sim::MultiviewerDevice unit;
    unit.window_count = 9;
    return unit;
}

sim::Faults no_reply_at_all() {
    sim::Faults faults;
    faults.no_reply = true;
    return faults;
}

// Counts the paints the window and everything in it receive.
class WindowPaints final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
    int paints = 0;
};

class ReadBackWait : public testing::Test, protected test::MultiviewPageFixture {
protected:
    std::size_t all_data_requests() {
        std::size_t n = 0;
        const Bytes request = build_get_all_data_request(FrameHeader{0, 0, link_flag::kSerial});
        for (const auto& entry : simulator.log()->entries()) {
            n += entry.bytes == request ? 1 : 0;
        }
        return n;
    }
};

TEST_F(ReadBackWait, TheWindowStaysResponsiveWhileASilentUnitIsReadBackOverTheLine) {
    auto unit = unit_on_line(nine_window_unit());
    unit->set_faults(no_reply_at_all());
    window();
    WindowPaints paints;
    qApp->installEventFilter(&paints);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);

    QElapsedTimer opening;
    opening.start();
    window().on_device_selected(0);
    // The page is made at once; its request leaves on the window's next turn.
    EXPECT_LT(opening.elapsed(), 1000);
    auto* opened = qobject_cast<CClass_16view_dlg*>(window().page());
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(window().page_waits());
    EXPECT_TRUE(opened->reading_back());
    ASSERT_TRUE(log_reaches(1));

    const int paints_before = paints.paints;
    const int ticks_before = ticks;
    QTest::qWait(400);
    EXPECT_TRUE(opened->reading_back()) << "the unit has 5 s to answer";
    EXPECT_GE(ticks - ticks_before, 5) << "the window's timers fire during the wait";
    EXPECT_GT(paints.paints, paints_before) << "the window paints during the wait";
    EXPECT_TRUE(window().busy_bar()->isVisible());
    EXPECT_GT(window().busy_bar()->value(), 0);
    EXPECT_EQ(window().cursor().shape(), Qt::WaitCursor);

    // A second choice of the device, a tab and a layout press while it waits:
    // no second read-back, no other page, nothing else on the line.
    window().on_device_selected(0);
    EXPECT_EQ(window().page(), opened);
    QTest::mouseClick(opened->findChild<BitmapButton*>("umd_tab"), Qt::LeftButton);
    EXPECT_EQ(opened->current_tab(), CClass_16view_dlg::kControlTab);
    QTest::mouseClick(opened->findChild<BitmapButton*>("layout_button_2"), Qt::LeftButton);
    EXPECT_EQ(simulator.log()->size(), 1u);

    ASSERT_TRUE(read_backs_done(8s));
    ticker.stop();
    qApp->removeEventFilter(&paints);
    EXPECT_EQ(window().page(), opened);
    EXPECT_FALSE(window().busy_bar()->isVisible());
    EXPECT_NE(window().cursor().shape(), Qt::WaitCursor);
    EXPECT_FALSE(control_page()->read_back_answered());
    EXPECT_EQ(all_data_requests(), 1u);
    EXPECT_EQ(simulator.log()->size(), 1u);
}

TEST_F(ReadBackWait, AScanEndsTheWaitAndItsPageReadsTheUnitAnew) {
    auto unit = unit_on_line(nine_window_unit());
    sim::Faults late;
    late.delay_ms = 1500;
    unit->set_faults(late);
    window().on_device_selected(0);
    ASSERT_TRUE(log_reaches(1));
    ASSERT_TRUE(window().page_waits());
    const QPointer<QWidget> waiting_page = window().page();

    // The operator scans before the unit answers: the page goes with its wait.
    unit->set_faults({});
    QTest::mouseClick(window().scan_button(), Qt::LeftButton);
    EXPECT_TRUE(waiting_page.isNull());
    // The search found the unit by its discovery reply; the page it opened
    // reads the unit back anew.
    EXPECT_EQ(entries(), QStringList{"MULTIVIEW"});
    ASSERT_TRUE(read_backs_done());
    ASSERT_NE(control_page(), nullptr);
    EXPECT_TRUE(control_page()->read_back_answered());
    EXPECT_EQ(session().multiviewer.window_count, 9);
    EXPECT_EQ(all_data_requests(), 2u);
}

TEST_F(ReadBackWait, ClosingTheWindowEndsTheWaitAndTheLateReplyIsDropped) {
    auto unit = unit_on_line(nine_window_unit());
    sim::Faults late;
    late.delay_ms = 300;
    unit->set_faults(late);
    window().on_device_selected(0);
    ASSERT_TRUE(log_reaches(1));
    ASSERT_TRUE(window().page_waits());
    ASSERT_TRUE(session().asking());

    close_window();
    // Nothing waits on the unit any more, and its answer, when it comes, is
    // taken by nobody.
    EXPECT_FALSE(session().asking());
    QTest::qWait(600);
    EXPECT_EQ(session().multiviewer, MultiviewUnit{});
    EXPECT_EQ(all_data_requests(), 1u);
    EXPECT_EQ(simulator.log()->size(), 1u);
}

// Switchers on the network, one silent and one answering, at 127.0.0.1 and
// 127.0.0.2 on one port.
class SwitcherReadBackWait : public testing::Test, protected test::MatrixPageFixture {
protected:
    void SetUp() override {
        quiet = simulator.add_matrix(sim::MatrixDevice{});
        quiet->set_faults(no_reply_at_all());
        sim::MatrixDevice answering_state;
        answering_state.number = 2;
        answering_state.routes = {5, 5, 5, 5, 6, 6, 6, 6};
        answering = simulator.add_matrix(answering_state);
        const std::uint16_t port = kv::test::free_udp_port();
        simulator.add_udp(quiet, kv::test::kLoopback, port);
        simulator.add_udp(answering, kv::test::kLoopback + 1, port);
        std::string error;
        ASSERT_TRUE(simulator.start(&error)) << error;
        services.udp.device_port = port;
        state.m_eState = kModeNetwork;
        state.m_device_list_source = DeviceListSource::Network;
        for (int i : {0, 1}) {
            DeviceRecord& record = state.m_device_list[static_cast<std::size_t>(i)];
            record.set_address_text(i == 0 ? "127.0.0.1" : "127.0.0.2");
            record.device_type = 0x82;
            record.device_number = static_cast<std::uint8_t>(i + 1);
        }
        state.m_found_count = 2;
        device_list()->addItem("QUIET_127.0.0.1");
        device_list()->addItem("LOUD_127.0.0.2");
    }

    std::shared_ptr<sim::Device> quiet;
    std::shared_ptr<sim::Device> answering;
};

TEST_F(SwitcherReadBackWait, ChoosingAnotherDeviceEndsTheWaitAndReadsThatOne) {
    window().on_device_selected(0);
    ASSERT_TRUE(log_reaches(1));
    ASSERT_TRUE(window().page_waits());
    DeviceSession& first = session();
    ASSERT_TRUE(first.asking());

    window().on_device_selected(1);
    EXPECT_FALSE(first.asking()) << "the first page's wait ended with it";
    ASSERT_NE(page(), nullptr);
    EXPECT_FALSE(window().page_waits());
    EXPECT_EQ(session().switcher.routes, (MatrixRow{5, 5, 5, 5, 6, 6, 6, 6}));
    EXPECT_EQ(row("status"), test::digit_pictures({5, 5, 5, 5, 6, 6, 6, 6}, true));
    EXPECT_EQ(first.switcher.routes, MatrixRow{});
    // One read-back to each, the second only after the first was given up.
    const auto log = simulator.log()->entries();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].bytes, route_read_back_frame(kModeNetwork));
    EXPECT_EQ(log[1].bytes, route_read_back_frame(kModeNetwork));
}

}  // namespace
}  // namespace kv::ui
