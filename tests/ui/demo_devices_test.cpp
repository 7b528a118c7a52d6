#include <gtest/gtest.h>

#include "page_wait_support.h"

#include <QComboBox>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>
#include <array>
#include <memory>

#include "app/demo_devices.h"
#include "app/demo_notice.h"
#include "app/main_window.h"
#include "config/set_configure.h"
#include "controls/bitmap_button.h"
#include "transports/qt_serial_port.h"
#include "transports/qt_udp_socket.h"
#include "matrix/matrix_page.h"
#include "multiview/multiview_page.h"
#include "multiview/multiview_read_back.h"
#include "multiview/multiview_state.h"
#include "ports/clock.h"
#include "protocol/discovery.h"
#include "protocol/ipv4_text.h"
#include "protocol/multiview_record.h"
#include "support/design_scale.h"
#include "support/loopback_rig.h"
#include "support/recorders.h"
#include "support/udp_ports.h"

namespace kv::ui {
namespace {

// Every field the unit's record carries back to 0, as a record of zeros reads.
void zero_record_fields(MultiviewUnit& unit) {
    reset_unit_fields(unit);
    unit.umd_color_channel = 0;
    unit.resolution_color_window = 0;
}

// The panel as `--demo` starts it: the simulated devices it starts itself, the
// real Qt transports, and its window with the notice. Only the panel's own
// port is moved off 7000, so the test can run beside anything.
class DemoPanel : public testing::Test {
protected:
    DemoPanel() {
        services.sockets = &sockets;
        services.network = &network;
        services.clock = &clock;
        services.messages = &messages;
        services.udp.local_port = kv::test::free_udp_port();
        links.serial.port().set_port(std::make_unique<QtSerialPort>());
        std::string error;
        started = demo.start(services, &error);
        EXPECT_TRUE(started) << error;
    }

    CVENTALISDlg& window() {
        if (!window_) {
            window_ = std::make_unique<CVENTALISDlg>(state, services, sessions);
            add_demo_notice(*window_);
            window_->show();
        }
        return *window_;
    }

    // Texts are in list order, so comparing the result also checks the order in which the devices
    // are listed.
    QStringList entries() {
        QStringList all;
        for (int i = 0; i < window().device_combo()->count(); ++i)
            all << window().device_combo()->itemText(i);
        return all;
    }

    // A scan, and the read-back of the page it opens, as the operator waits for both.
    void scan() {
        QTest::mouseClick(window().scan_button(), Qt::LeftButton);
        EXPECT_TRUE(test::read_backs_done(&window()));
    }

    // The session of the device the list selects.
    DeviceSession& selected() { return page_session(state, sessions); }

    template <typename T>
    T* in_page(const QString& name) {
        QWidget* page = window().page();
        T* found = page ? page->findChild<T*>(name) : nullptr;
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    void click_in_page(const QString& name) {
        if (auto* b = in_page<BitmapButton>(name))
            QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_TRUE(test::read_backs_done(&window()));
    }

    // Serial Port in the Configure dialog, the demo's line, CONNECT: as an operator does it.
    void connect_the_demo_line() {
        window().on_set();
        CSetConfigure* d = window().configure_dialog();
        ASSERT_NE(d, nullptr);
        d->mode_combo()->setFocus();
        QTest::keyClick(d->mode_combo(), Qt::Key_Up);
        ASSERT_EQ(state.m_eState, kModeSerial);
        const int line = d->port_combo()->findText(QString::fromStdString(demo.serial_line()));
        ASSERT_NE(line, -1) << "the demo's line is offered among the ports";
        d->port_combo()->setCurrentIndex(line);
        QTest::mouseClick(d->connect_button(), Qt::LeftButton);
        ASSERT_TRUE(links.serial.port().is_open());
        d->hide();
    }

    QtDatagramSocketFactory sockets;
    kv::test::NoLocalBroadcasts network;
    SteadyClock clock;
    kv::test::RecordingMessages messages;
    Services services;
    Links links{services};
    DeviceSessions sessions{links};
    MainState state;
    DemoDevices demo;
    bool started = false;
    std::unique_ptr<CVENTALISDlg> window_;
};

TEST_F(DemoPanel, SaysPlainlyThatItsDevicesAreSimulatedAndKeepsItsOwnTexts) {
    ASSERT_TRUE(started);
    CVENTALISDlg& w = window();
    auto* notice = w.findChild<QLabel*>("demo_notice");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), QString::fromLatin1(kDemoNoticeText));
    // A label narrower than its size hint would cut the text off, even though text() still
    // returned all of it.
    EXPECT_GE(notice->width(), notice->sizeHint().width()) << "the whole notice can be read";
    // In the skin's title bar, clear of every control the window shows.
    EXPECT_LE(notice->geometry().bottom(), scale_design(38, state.m_dpi_y));
    // Direct children share the window's coordinates, so their rectangles can be compared with the
    // notice's; a deeper widget's geometry is relative to its own parent. Hidden widgets may
    // overlap it freely.
    for (QWidget* other : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other != notice && other->isVisible()) {
            EXPECT_FALSE(notice->geometry().intersects(other->geometry()))
                << other->objectName().toStdString();
        }
    }
    EXPECT_EQ(w.windowTitle(), "KORVELIN Matrix Control");
    EXPECT_EQ(w.status_text()->text(), "No Device Connected ");
}

TEST_F(DemoPanel, TheSearchFindsTheFourSwitchersAndARouteReachesTheSwitcher) {
    ASSERT_TRUE(started);
    scan();
    EXPECT_EQ(entries(), QStringList({"STUDIO A_127.0.0.1", "STUDIO B_127.0.0.2", "MCR_127.0.0.3",
                                      "EDIT SUITE_127.0.0.4"}));
    EXPECT_EQ(window().status_text()->text(), "Connected - 4 ");
    ASSERT_NE(qobject_cast<CClass_matrix_control*>(window().page()), nullptr);
    const std::array<std::uint8_t, 8> straight{1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(selected().switcher.routes, straight) << "read back from the simulated switcher";

    // Input 3 to outputs 1, 4 and 8, then APPLY.
    click_in_page("input_key_3");
    for (int output : {1, 4, 8})
        click_in_page(QString("output_key_%1").arg(output));
    click_in_page("apply_button");

    // Opening the switcher's page again reads its routes back from the device.
    selected().switcher.routes = {};
    window().on_device_selected(0);
    ASSERT_TRUE(test::read_backs_done(&window()));
    ASSERT_NE(qobject_cast<CClass_matrix_control*>(window().page()), nullptr);
    const std::array<std::uint8_t, 8> routed{3, 2, 3, 3, 5, 6, 7, 3};
    EXPECT_EQ(selected().switcher.routes, routed);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DemoPanel, TheMultiviewerAnswersOnItsLineAndEveryTabShowsIt) {
    ASSERT_TRUE(started);
    connect_the_demo_line();
    scan();
    EXPECT_EQ(entries(), QStringList({"MULTIVIEW"}));
    EXPECT_EQ(window().status_text()->text(), "Connected - 1 ");
    auto* frame = qobject_cast<CClass_16view_dlg*>(window().page());
    ASSERT_NE(frame, nullptr);
    // The layout page read the unit back: the demo's nine windows.
    EXPECT_EQ(window_count_of_layout(selected().multiviewer.layout), 9);

    click_in_page("umd_tab");
    auto* first = in_page<QLineEdit>("umd_edit_1");
    auto* last = in_page<QLineEdit>("umd_edit_16");
    ASSERT_TRUE(first && last);
    EXPECT_EQ(first->text(), "CAM 1");
    EXPECT_EQ(last->text(), "MULTI 16");

    click_in_page("color_tab");
    auto* umd_text_colour = in_page<QComboBox>("umd_text_color_list");
    ASSERT_NE(umd_text_colour, nullptr);
    EXPECT_EQ(umd_text_colour->currentText(), "White");

    click_in_page("setting_tab");
    auto* resolution = in_page<QComboBox>("resolution_type_list");
    ASSERT_NE(resolution, nullptr);
    EXPECT_EQ(resolution->currentText(), "1080p60");

    // A set command reaches the unit: four windows, then the layout page reads
    // the unit back as it opens again.
    click_in_page("control_tab");
    click_in_page("layout_button_2");
    click_in_page("umd_tab");
    zero_record_fields(selected().multiviewer);
    click_in_page("control_tab");
    EXPECT_EQ(window_count_of_layout(selected().multiviewer.layout), 4);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DemoPanel, TheMultiviewerAlsoAnswersOnTheLanWhereTheSearchListsSwitchersOnly) {
    ASSERT_TRUE(started);
    const QHostAddress multiviewer(demo.multiviewer_address());
    EXPECT_EQ(multiviewer.toString(), "127.0.0.5");

    // Asked directly, it answers a discovery as what it is: a multiviewer (A1).
    QUdpSocket probe;
    ASSERT_TRUE(probe.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const Bytes request = build_discovery_request(1);
    probe.writeDatagram(reinterpret_cast<const char*>(request.data()),
                        static_cast<qint64>(request.size()), multiviewer, demo.device_port());
    ASSERT_TRUE(probe.waitForReadyRead(2000));
    const QNetworkDatagram reply = probe.receiveDatagram();
    EXPECT_EQ(reply.senderAddress(), multiviewer);
    ASSERT_GT(reply.data().size(), 4);
    EXPECT_EQ(static_cast<std::uint8_t>(reply.data()[4]), 0xA1);

    // Its whole state reads back over the network from that address.
    DeviceRecord& record = state.m_device_list[0];
    record.set_address_text("127.0.0.5");
    record.device_type = 0xA1;
    record.device_number = 1;
    state.m_device_list_source = DeviceListSource::Network;
    state.m_found_count = 1;
    state.m_device_index = 0;
    EXPECT_EQ(read_back_multiview(selected()), AskOutcome::Taken);
    EXPECT_EQ(window_count_of_layout(selected().multiviewer.layout), 9);

    // The panel's search keeps to switchers, as it does with real devices.
    scan();
    EXPECT_EQ(entries().size(), DemoDevices::kSwitchers);
    for (const QString& entry : entries())
        EXPECT_FALSE(entry.contains("127.0.0.5")) << entry.toStdString();
}

}  // namespace
}  // namespace kv::ui
