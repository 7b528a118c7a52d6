#include <gtest/gtest.h>

#include <unistd.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QTemporaryDir>

#include "config/set_configure.h"
#include "health/devices_window.h"
#include "health_support.h"
#include "matrix/route_read_back.h"
#include "protocol/matrix_texts.h"

namespace kv::ui {
namespace {

using test::digit_pictures;
using test::wait_until;
using namespace std::chrono_literals;

class Watch : public testing::Test, protected test::HealthFixture {
protected:
    // Answering: the mark's colour and text.
    bool answering() { return state.m_extras.watch.answering() == Answering::Yes; }
    // Compared with No instead of negating answering(), so a state that is neither Yes nor No
    // satisfies neither helper.
    bool silent() { return state.m_extras.watch.answering() == Answering::No; }
    // A missing window or cell gives a marker text, so a comparison fails with something readable
    // instead of using a null pointer.
    QString watch_cell(int row) {
        CDevicesDlg* devices = health().devices_window();
        auto* item = devices ? devices->table()->item(row, CDevicesDlg::kWatchColumn) : nullptr;
        return item ? item->text() : QString("<missing>");
    }
};

TEST_F(Watch, ItNoticesAStoppedSimulatorAndItsReturn) {
    // Found by a search, so the Devices window lists it.
    device_on_loopback(sim::MatrixDevice{});
    QTest::mouseClick(window().scan_button(), Qt::LeftButton);
    ASSERT_NE(page(), nullptr);
    // The interval and the switch, from the Devices window.
    trigger(health().devices_action());
    CDevicesDlg* devices = health().devices_window();
    ASSERT_NE(devices, nullptr);
    devices->interval_box()->setValue(0.5);
    EXPECT_EQ(health().watch_interval_ms(), 500);
    devices->watch_check()->setChecked(true);
    EXPECT_TRUE(health().watch_action()->isChecked());
    ASSERT_TRUE(health().watch_mark()->isVisible());

    ASSERT_TRUE(wait_until([&] { return answering(); }));
    EXPECT_TRUE(mark_text().startsWith("Watch: answering (last ")) << mark_text().toStdString();
    const auto log = simulator.log()->entries();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.back().bytes, route_read_back_frame(kModeNetwork));
    EXPECT_TRUE(watch_cell(0).startsWith("watched, answered ")) << watch_cell(0).toStdString();

    simulator.stop();
    ASSERT_TRUE(wait_until([&] { return silent(); }));
    EXPECT_TRUE(mark_text().startsWith("Watch: NOT ANSWERING since ")) << mark_text().toStdString();
    EXPECT_EQ(health().watch_mark()->palette().color(QPalette::Window), QColor(230, 60, 50));
    ASSERT_TRUE(wait_until([&] { return watch_cell(0).contains("not answering since"); }, 3s));
    // The status line says what the search said; the watch has a mark of its own.
    EXPECT_EQ(window().status_text()->text(), "Connected - 1 ");

    ASSERT_TRUE(simulator.start());
    ASSERT_TRUE(wait_until([&] { return answering(); }));
    EXPECT_TRUE(mark_text().startsWith("Watch: answering")) << mark_text().toStdString();
    ASSERT_TRUE(wait_until([&] { return !watch_cell(0).contains("not answering"); }, 3s));

    // Off: the mark goes (that the looks stop is watched on the test clock below).
    trigger(health().watch_action());
    EXPECT_FALSE(health().watch_mark()->isVisible());
    EXPECT_FALSE(health().is_watching());
}

// The panel on a serial line whose adapter lives at a fixed path, as
// /dev/serial/by-id names one: the simulator's pseudo-terminal behind a link.
class WatchOnALine : public Watch {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        link_path = (folder.path() + "/ttyKV").toStdString();
        sim::MatrixDevice switcher;
        switcher.routes = {8, 8, 1, 1, 6, 6, 2, 2};
        device = simulator.add_matrix(switcher);
        line = &simulator.add_pty(device, link_path);
        std::string error;
        ASSERT_TRUE(simulator.start(&error)) << error;

        // SETTING: serial port, the adapter's path, Connect; then SCANNING.
        window().on_set();
        configure = window().configure_dialog();
        ASSERT_NE(configure, nullptr);
        configure->on_mode_changed(0);
        configure->port_combo()->setEditText(QString::fromStdString(link_path));
        QTest::mouseClick(configure->connect_button(), Qt::LeftButton);
        ASSERT_TRUE(links.serial.port().is_open());
        QTest::mouseClick(window().scan_button(), Qt::LeftButton);
        ASSERT_NE(page(), nullptr);
        ASSERT_EQ(row("status"), digit_pictures({8, 8, 1, 1, 6, 6, 2, 2}, true));
    }

    // Pulled out: the line goes, and its path with it.
    void pull_adapter() {
        // Stopping the line also removes the link, which the next check confirms: from here on
        // there is nothing under the path that could be reopened.
        line->stop();
        ASSERT_NE(access(link_path.c_str(), F_OK), 0);
    }
    // Plugged back: a new line under the same path. While it was out, the
    // switcher's routes changed.
    void plug_adapter_back() {
        // Starts from the device's present state, so the routes are the one thing that differs.
        // They are changed before the line starts again, so the first read after the return
        // already gives the new row.
        sim::MatrixDevice changed = *device->matrix();
        changed.routes = {4, 4, 4, 4, 5, 5, 5, 5};
        device->set_state(changed);
        std::string error;
        ASSERT_TRUE(line->start(&error)) << error;
        ASSERT_EQ(access(link_path.c_str(), F_OK), 0);
    }

    QTemporaryDir folder;
    std::string link_path;
    std::shared_ptr<sim::Device> device;
    CSetConfigure* configure = nullptr;
};

TEST_F(WatchOnALine, TheAdapterThatComesBackUnderItsPathIsReopenedAndThePageReadsBack) {
    health().set_watch_interval_ms(500);
    trigger(health().watch_action());
    ASSERT_TRUE(wait_until([&] { return answering(); }));

    pull_adapter();
    ASSERT_TRUE(wait_until([&] { return !links.serial.port().is_open() && silent(); }));
    EXPECT_EQ(configure->connect_button()->picture_id(), 237) << "shown closed, as today";

    plug_adapter_back();
    ASSERT_TRUE(wait_until([&] { return links.serial.port().is_open() && answering(); }));
    EXPECT_EQ(links.serial.port().port_name(), link_path);
    EXPECT_EQ(session().switcher.routes, (MatrixRow{4, 4, 4, 4, 5, 5, 5, 5}));
    EXPECT_EQ(row("status"), digit_pictures({4, 4, 4, 4, 5, 5, 5, 5}, true));
    EXPECT_EQ(configure->connect_button()->picture_id(), 238) << "shown open again";
    EXPECT_FALSE(configure->port_combo()->isEnabled());
    EXPECT_EQ(simulator.log()->entries().back().link, sim::Link::serial);
}

TEST_F(WatchOnALine, WithTheWatchOffAPulledAdapterStaysClosedUntilConnect) {
    pull_adapter();
    ASSERT_TRUE(wait_until([&] { return !links.serial.port().is_open(); }));
    ASSERT_TRUE(wait_until([&] { return configure->connect_button()->picture_id() == 237; }));
    const std::size_t before = requests();
    plug_adapter_back();
    // The line is back under its path; what the window has queued runs, and the
    // port stays closed (how long it stays so, the test clock shows below).
    QCoreApplication::processEvents();
    EXPECT_FALSE(links.serial.port().is_open());
    EXPECT_EQ(requests(), before);

    QTest::mouseClick(configure->connect_button(), Qt::LeftButton);
    EXPECT_TRUE(links.serial.port().is_open());
    EXPECT_EQ(configure->connect_button()->picture_id(), 238);
}

// ---- The watch on memory links, driven on the test clock ----------------------

// The window on memory links: the watch's ticks come from the test, each after
// the test clock has moved on by the timer's period, so its intervals and the
// waits of its looks take no time.
class WatchOnATestClock : public testing::Test, protected test::MemoryHealthFixture {
protected:
    static constexpr std::uint32_t kSwitcherAddress = 0x0A000001;  // 10.0.0.1

    bool answering() { return state.m_extras.watch.answering() == Answering::Yes; }
    bool silent() { return state.m_extras.watch.answering() == Answering::No; }
    QString watch_cell(int row) {
        CDevicesDlg* devices = health().devices_window();
        auto* item = devices ? devices->table()->item(row, CDevicesDlg::kWatchColumn) : nullptr;
        return item ? item->text() : QString("<missing>");
    }
    QColor mark_colour() { return health().watch_mark()->palette().color(QPalette::Window); }

    // A switcher at 10.0.0.1 that a scan finds; its page opens and reads it back.
    std::shared_ptr<sim::Device> switcher_found_by_a_scan() {
        auto device = std::make_shared<sim::Device>(sim::MatrixDevice{});
        network.attach(device, kSwitcherAddress);
        QTest::mouseClick(window().scan_button(), Qt::LeftButton);
        EXPECT_TRUE(read_backs_done());
        return device;
    }

    // The watch's timer for `ms` of the test clock: a tick every period.
    void tick_for(int ms) {
        const std::int64_t until = clock.now_ms() + ms;
        while (clock.now_ms() < until) {
            tick_once();
        }
    }
    // Ticks until one sends a request (a look), for at most `ms`; true when one did.
    bool tick_until_a_look(int ms = 60'000) {
        const std::size_t sent = network.sent.size();
        const std::int64_t until = clock.now_ms() + ms;
        while (clock.now_ms() < until) {
            tick_once();
            if (network.sent.size() > sent) {
                return true;
            }
        }
        return false;
    }
    void tick_once() {
        clock.sleep_ms(HealthFeatures::kTickMs);
        const std::int64_t at = clock.now_ms();
        const std::size_t sent = network.sent.size();
        health().tick();
        if (network.sent.size() > sent) {
            look_started_ms = at;
            look_ended_ms = clock.now_ms();
        }
    }

    std::int64_t look_started_ms = 0;
    std::int64_t look_ended_ms = 0;
};

TEST_F(WatchOnATestClock, OffNothingIsSentBeyondThePagesOwnReadBack) {
    network.attach(std::make_shared<sim::Device>(sim::MatrixDevice{}), kSwitcherAddress);
    list_device("10.0.0.1", 0x82, 1);
    state.m_device_index = -1;
    device_list()->addItem("MATRIX_10.0.0.1");
    ASSERT_NE(choose_device(), nullptr);
    ASSERT_EQ(network.sent.size(), 1u);
    EXPECT_EQ(network.sent[0].bytes, route_read_back_frame(kModeNetwork));
    health().set_watch_interval_ms(500);
    // A minute of ticks at the shortest interval: not one look.
    tick_for(60'000);
    EXPECT_EQ(network.sent.size(), 1u);
    EXPECT_FALSE(health().watch_mark()->isVisible());
    EXPECT_EQ(state.m_extras.watch.answering(), Answering::Unknown);
}

// What the watch shows on the way: the first answer, two missed looks in a row
// (one is not yet silence), the answer that comes back, and off.
TEST_F(WatchOnATestClock, ItNoticesASilentSwitcherAndItsReturnAndOffTheLooksStop) {
    auto device = switcher_found_by_a_scan();
    ASSERT_NE(page(), nullptr);
    ASSERT_EQ(network.sent.size(), 2u) << "the discovery and the page's read-back";
    trigger(health().devices_action());
    CDevicesDlg* devices = health().devices_window();
    ASSERT_NE(devices, nullptr);
    devices->interval_box()->setValue(0.5);
    EXPECT_EQ(health().watch_interval_ms(), 500);
    devices->watch_check()->setChecked(true);
    EXPECT_TRUE(health().watch_action()->isChecked());
    ASSERT_TRUE(health().watch_mark()->isVisible());
    EXPECT_EQ(mark_text(), "Watch: waiting for the first answer");
    const std::int64_t on_at = clock.now_ms();

    // The first look, one interval after the watch went on.
    ASSERT_TRUE(tick_until_a_look());
    EXPECT_EQ(look_started_ms - on_at, 500);
    ASSERT_EQ(network.sent.size(), 3u);
    EXPECT_EQ(network.sent.back().bytes, route_read_back_frame(kModeNetwork));
    EXPECT_EQ(network.sent.back().to, (Ipv4Endpoint{kSwitcherAddress, 7000}));
    EXPECT_TRUE(answering());
    EXPECT_TRUE(mark_text().startsWith("Watch: answering (last ")) << mark_text().toStdString();
    EXPECT_EQ(mark_colour(), QColor(105, 195, 100));
    EXPECT_TRUE(watch_cell(0).startsWith("watched, answered ")) << watch_cell(0).toStdString();

    device->set_faults(kv::test::silent());
    // Each look an interval after the one before ended, at the next tick.
    std::int64_t previous_ended = look_ended_ms;
    ASSERT_TRUE(tick_until_a_look());
    EXPECT_GE(look_started_ms - previous_ended, 500);
    EXPECT_LT(look_started_ms - previous_ended, 500 + HealthFeatures::kTickMs);
    EXPECT_GE(look_ended_ms - look_started_ms, route_read_back_bound_ms(kModeNetwork))
        << "a silent switcher is waited for the read-back's bound";
    EXPECT_TRUE(answering()) << "one missed look is not silence";
    previous_ended = look_ended_ms;
    ASSERT_TRUE(tick_until_a_look());
    EXPECT_GE(look_started_ms - previous_ended, 500);
    EXPECT_LT(look_started_ms - previous_ended, 500 + HealthFeatures::kTickMs);
    ASSERT_TRUE(silent());
    EXPECT_TRUE(mark_text().startsWith("Watch: NOT ANSWERING since ")) << mark_text().toStdString();
    EXPECT_EQ(mark_colour(), QColor(230, 60, 50));
    EXPECT_TRUE(watch_cell(0).startsWith("watched, not answering since "))
        << watch_cell(0).toStdString();
    // The status line says what the search said; the watch has a mark of its own.
    EXPECT_EQ(window().status_text()->text(), "Connected - 1 ");
    EXPECT_EQ(network.sent.size(), 5u);
    for (std::size_t i = 2; i < network.sent.size(); ++i)
        EXPECT_EQ(network.sent[i].bytes, route_read_back_frame(kModeNetwork)) << i;

    device->set_faults({});
    ASSERT_TRUE(tick_until_a_look());
    EXPECT_TRUE(answering());
    EXPECT_TRUE(mark_text().startsWith("Watch: answering")) << mark_text().toStdString();
    EXPECT_EQ(mark_colour(), QColor(105, 195, 100));
    EXPECT_TRUE(watch_cell(0).startsWith("watched, answered ")) << watch_cell(0).toStdString();

    // Off: the mark goes and the looks stop, however long the ticks go on.
    trigger(health().watch_action());
    EXPECT_FALSE(health().watch_mark()->isVisible());
    EXPECT_FALSE(devices->watch_check()->isChecked());
    const std::size_t after = network.sent.size();
    tick_for(60'000);
    EXPECT_EQ(network.sent.size(), after);
    EXPECT_FALSE(watch_cell(0).startsWith("watched")) << watch_cell(0).toStdString();
}

// The switcher on a memory serial line, its port opened from SETTING and found by
// a scan, as on the real line above.
class WatchOnAMemoryLine : public WatchOnATestClock {
protected:
    void SetUp() override {
        sim::MatrixDevice switcher;
        switcher.routes = {8, 8, 1, 1, 6, 6, 2, 2};
        device = std::make_shared<sim::Device>(switcher);
        line.attach(device);

        window().on_set();
        configure = window().configure_dialog();
        ASSERT_NE(configure, nullptr);
        configure->on_mode_changed(0);
        configure->port_combo()->setEditText("memory");
        QTest::mouseClick(configure->connect_button(), Qt::LeftButton);
        ASSERT_TRUE(links.serial.port().is_open());
        QTest::mouseClick(window().scan_button(), Qt::LeftButton);
        ASSERT_NE(page(), nullptr);
        ASSERT_EQ(row("status"), digit_pictures({8, 8, 1, 1, 6, 6, 2, 2}, true));
    }

    std::shared_ptr<sim::Device> device;
    CSetConfigure* configure = nullptr;
};

TEST_F(WatchOnAMemoryLine, WithTheWatchOffAPulledAdapterStaysClosedUntilConnect) {
    line.unplugged = true;
    // The real port finds the adapter gone while the window idles; the memory
    // port finds it at its next call.
    EXPECT_EQ(links.serial.port().bytes_waiting(), -1);
    ASSERT_FALSE(links.serial.port().is_open());
    EXPECT_TRUE(links.serial.port().was_lost());
    EXPECT_EQ(configure->connect_button()->picture_id(), 237);
    const std::size_t written = line.written.size();

    line.unplugged = false;
    // A minute of ticks with the watch off: nothing opens the port again.
    tick_for(60'000);
    EXPECT_FALSE(links.serial.port().is_open());
    EXPECT_FALSE(line.opened);
    EXPECT_EQ(line.written.size(), written);

    QTest::mouseClick(configure->connect_button(), Qt::LeftButton);
    EXPECT_TRUE(links.serial.port().is_open());
    EXPECT_EQ(configure->connect_button()->picture_id(), 238);
}

}  // namespace
}  // namespace kv::ui
