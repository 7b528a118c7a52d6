/*
 * Drives the panel's window against two simulated devices on loopback UDP, to check how
 * multiviewers join the device search and are then worked over the network. The fixture puts a
 * switcher and a multiviewer behind one hub, and the LAN menu action decides whether the second is
 * listed, so tests that want it trigger that action before scan(). They then compare the window
 * with the request log and the devices' own state.
 */
#include <gtest/gtest.h>

#include <QLineEdit>

#include "health_support.h"
#include "multiview/control_page.h"
#include "multiview/multiview_page.h"
#include "sim/hub.h"
#include "support/hex.h"

namespace kv::ui {
namespace {

// The get-all-data request to a unit of type A1, number 1, over the network.
const std::string kNetworkReadBack = "A5 6C 14 00 A1 01 01 00 00 00 00 00 00 00 00 00 32 FA 01 AE";

// A switcher at 127.0.0.1 and a multiviewer at 127.0.0.2, answering one search.
class LanMultiviewers : public testing::Test, protected test::HealthFixture {
protected:
    void SetUp() override {
        unit_state.window_count = 9;
        unit_state.umd_text[0] = u"机位 1";
        switcher = simulator.add_matrix();
        unit = simulator.add_multiviewer(unit_state);
        sim::Hub& hub = simulator.add_hub({switcher, unit}, kv::test::free_udp_port());
        std::string error;
        ASSERT_TRUE(simulator.start(&error)) << error;
        // The port is picked at run time, so the panel learns it here, once the hub has started
        // and before a test scans.
        services.udp.device_port = hub.port();
    }
    // A scan, and the read-back of the page it opens, as the operator waits for both.
    void scan() {
        QTest::mouseClick(window().scan_button(), Qt::LeftButton);
        read_backs_done();
    }
    // Null when the open page is of another class, so a non-null result also proves which kind of
    // page was opened.
    CClass_16view_dlg* frame() { return qobject_cast<CClass_16view_dlg*>(window().page()); }

    sim::MultiviewerDevice unit_state;
    std::shared_ptr<sim::Device> switcher;
    std::shared_ptr<sim::Device> unit;
};

TEST_F(LanMultiviewers, OffTheSearchListsTheSwitcherAlone) {
    EXPECT_FALSE(health().lan_action()->isChecked());
    scan();
    // The unit is running on the same hub here, so its absence comes from the unticked option, not
    // from a missing device.
    EXPECT_EQ(entries(), QStringList{"MATRIX_127.0.0.1"});
    EXPECT_EQ(window().status_text()->text(), "Connected - 1 ");
}

TEST_F(LanMultiviewers, OnTheUnitIsListedItsPageReadsItOverUdpAndSetIpReachesIt) {
    trigger(health().lan_action());
    EXPECT_TRUE(state.m_extras.options.lan_multiviewers);
    scan();
    ASSERT_EQ(entries(), (QStringList{"MATRIX_127.0.0.1", "MULTIVIEW_127.0.0.2"}));
    EXPECT_EQ(window().status_text()->text(), "Connected - 2 ");

    // Counted before the choice, so this is also the zero-based index of the first request the
    // choice causes: with 2 entries logged, the new one is at(2), and log_reaches(3) makes sure it
    // exists.
    const std::size_t before = requests();
    choose_entry(1);
    ASSERT_NE(frame(), nullptr);
    ASSERT_TRUE(log_reaches(before + 1));
    const auto read = simulator.log()->entries().at(before);
    EXPECT_EQ(kv::test::to_hex(read.bytes), kNetworkReadBack);
    EXPECT_EQ(read.link, sim::Link::network);
    EXPECT_EQ(read.device, unit->label());
    // The page shows the unit's own state: nine windows, its UMD text.
    auto* control = qobject_cast<CClass_16view_control*>(frame()->sub_page());
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->read_back_answered());
    EXPECT_EQ(control->highlighted_layout(), 5);
    EXPECT_EQ(session().multiviewer.window_count, 9);
    EXPECT_EQ(session().multiviewer.windows[0].umd_text, u"机位 1");

    // Set IP on the SETTING tab goes to the unit's address.
    QTest::mouseClick(frame()->tab_button(CClass_16view_dlg::kSettingTab), Qt::LeftButton);
    const char* names[] = {"ip_address_edit", "subnet_mask_edit", "gateway_edit"};
    const char* texts[] = {"192.168.1.20", "255.255.0.0", "192.168.1.1"};
    for (int i = 0; i < 3; ++i) {
        auto* edit = frame()->findChild<QLineEdit*>(names[i]);
        ASSERT_NE(edit, nullptr) << names[i];
        // The whole text is selected first so that typing replaces it; otherwise the new address
        // would be mixed into the old one.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, texts[i]);
    }
    const std::size_t sent_before = requests();
    QTest::mouseClick(frame()->findChild<BitmapButton*>("set_ip_button"), Qt::LeftButton);
    ASSERT_TRUE(log_reaches(sent_before + 1));
    const auto set_ip = simulator.log()->entries().back();
    EXPECT_EQ(set_ip.device, unit->label());
    // The read-back request above carries 32 at this same offset, so the byte tells Set IP from
    // another read of the unit.
    EXPECT_EQ(set_ip.bytes[16], 0x05);
    EXPECT_EQ(unit->multiviewer()->ip_settings,
              (IpSettings{192, 168, 1, 20, 255, 255, 0, 0, 192, 168, 1, 1}));
    // A freshly built device supplies the untouched settings; equality shows that the command did
    // not reach the switcher too.
    EXPECT_EQ(switcher->matrix()->ip_settings, sim::MatrixDevice{}.ip_settings);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(LanMultiviewers, TheDevicesWindowListsBothWithWhenTheyAnswered) {
    trigger(health().lan_action());
    scan();
    trigger(health().devices_action());
    CDevicesDlg* devices = health().devices_window();
    ASSERT_NE(devices, nullptr);
    EXPECT_TRUE(devices->isVisible());
    QTableWidget* table = devices->table();
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, CDevicesDlg::kDeviceColumn)->text(), "MATRIX_127.0.0.1");
    EXPECT_EQ(table->item(0, CDevicesDlg::kTypeColumn)->text(), "matrix switcher");
    EXPECT_EQ(table->item(1, CDevicesDlg::kTypeColumn)->text(), "multiviewer");
    EXPECT_EQ(table->item(1, CDevicesDlg::kLinkColumn)->text(), "LAN 127.0.0.2");
    // The answering time differs from run to run, so just the fixed part of the cell is compared.
    EXPECT_TRUE(table->item(1, CDevicesDlg::kFoundColumn)->text().contains(" ms)"));
    EXPECT_TRUE(devices->search_text()->text().contains("2 device(s) answered"));
    // The device list itself says what it always said.
    EXPECT_EQ(entries(), (QStringList{"MATRIX_127.0.0.1", "MULTIVIEW_127.0.0.2"}));
}

}  // namespace
}  // namespace kv::ui
