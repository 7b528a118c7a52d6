#include <gtest/gtest.h>

#include <unistd.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QTemporaryDir>

#include "config/set_configure.h"
#include "health/devices_window.h"
#include "health_support.h"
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
    bool silent() { return state.m_extras.watch.answering() == Answering::No; }
    QString watch_cell(int row) {
        CDevicesDlg* devices = health().devices_window();
        auto* item = devices ? devices->table()->item(row, CDevicesDlg::kWatchColumn) : nullptr;
        return item ? item->text() : QString("<missing>");
    }
};

TEST_F(Watch, OffNothingIsSentBeyondThePagesOwnReadBack) {
    switcher_on_network();
    ASSERT_NE(choose_device(), nullptr);
    ASSERT_TRUE(log_reaches(1));
    health().set_watch_interval_ms(500);
    QTest::qWait(1500);
    EXPECT_EQ(requests(), 1u);
    EXPECT_FALSE(health().watch_mark()->isVisible());
}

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

    // Off: the mark goes and the looks stop.
    trigger(health().watch_action());
    EXPECT_FALSE(health().watch_mark()->isVisible());
    const std::size_t after = requests();
    QTest::qWait(1200);
    EXPECT_EQ(requests(), after);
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
        line->stop();
        ASSERT_NE(access(link_path.c_str(), F_OK), 0);
    }
    // Plugged back: a new line under the same path. While it was out, the
    // switcher's routes changed.
    void plug_adapter_back() {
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
    QTest::qWait(1500);
    EXPECT_FALSE(links.serial.port().is_open());
    EXPECT_EQ(requests(), before);

    QTest::mouseClick(configure->connect_button(), Qt::LeftButton);
    EXPECT_TRUE(links.serial.port().is_open());
    EXPECT_EQ(configure->connect_button()->picture_id(), 238);
}

}  // namespace
}  // namespace kv::ui
