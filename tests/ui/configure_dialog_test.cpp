#include <gtest/gtest.h>

#include <QLineEdit>

#include "config/set_configure.h"
#include "controls/bitmap_button.h"
#include "search_support.h"
#include "support/pty_pair.h"

namespace kv::ui {
namespace {

class ConfigureDialog : public testing::Test, protected test::PanelFixture {
protected:
    // Goes through the main window's button on each call, so calling it again also tests that the
    // dialog is reused.
    CSetConfigure& dialog() {
        QTest::mouseClick(window().set_button(), Qt::LeftButton);
        CSetConfigure* d = window().configure_dialog();
        EXPECT_NE(d, nullptr);
        return *d;
    }
    // Picks a mode with the keyboard, as an operator would.
    void choose_mode(CSetConfigure& d, int mode) {
        // One key press moves one entry: Up reaches 0 (serial) from 1, Down reaches 1 (LAN) from
        // 0. The ASSERT below leaves only this helper; the calling test goes on.
        d.mode_combo()->setFocus();
        QTest::keyClick(d.mode_combo(), mode == 0 ? Qt::Key_Up : Qt::Key_Down);
        ASSERT_EQ(d.mode_combo()->currentIndex(), mode);
    }
    void connect_to(CSetConfigure& d, const std::string& path, const char* baud) {
        // The path is typed in, since a pseudo-terminal need not be among the listed ports.
        d.port_combo()->setEditText(QString::fromStdString(path));
        d.baud_combo()->setCurrentText(baud);
        QTest::mouseClick(d.connect_button(), Qt::LeftButton);
    }
    // A switcher at 127.0.0.1 selected, as after a network search.
    std::shared_ptr<sim::Device> select_switcher_on_loopback() {
        auto device = device_on_loopback(sim::MatrixDevice{});
        // The type 0x82 and number 1 given here come back as bytes 4 and 5 of the request in the
        // change-IP test.
        list_on_loopback(0x82, 1, /*selected=*/true);
        return device;
    }
    void type_ip(CSetConfigure& d, const char* text) {
        d.dev_ip_ctrl()->setFocus();
        // With everything selected, the typed text replaces the old address instead of being added
        // to it.
        d.dev_ip_ctrl()->selectAll();
        QTest::keyClicks(d.dev_ip_ctrl(), text);
    }

    // Made for every test, also those without a serial line. As a member it is destroyed before
    // the fixture base, so the line goes away first.
    kv::test::PtyPair pty;
};

TEST_F(ConfigureDialog, FirstShowsLanWithTheSerialListsOffAndTheDevicesAddress) {
    // Selected before the dialog opens, so that its address is there to be shown.
    select_switcher_on_loopback();
    CSetConfigure& d = dialog();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.windowTitle(), "Configure");
    const QRect main = window().frameGeometry();
    // Placed relative to the main window's frame: with the frame's corner at (10, 20), the dialog
    // is expected at (350, 120).
    EXPECT_EQ(d.geometry(), QRect(main.left() + 340, main.top() + 100, 480, 400));
    EXPECT_EQ(d.mode_combo()->currentText(), "LAN Port");
    EXPECT_FALSE(d.port_combo()->isEnabled());
    EXPECT_FALSE(d.baud_combo()->isEnabled());
    EXPECT_TRUE(d.dev_ip_ctrl()->isEnabled());
    EXPECT_EQ(d.dev_ip_ctrl()->text(), "127.0.0.1");
    EXPECT_EQ(d.baud_combo()->currentText(), "9600");
    EXPECT_EQ(d.baud_combo()->count(), 5);
    EXPECT_EQ(d.connect_button()->picture_id(), 237);
    EXPECT_EQ(d.change_ip_button()->picture_id(), 253);
    EXPECT_EQ(d.connect_button()->geometry(), QRect(175, 260, 200, 50));
    EXPECT_EQ(d.change_ip_button()->geometry(), QRect(175, 120, 200, 50));
    // 30 is the list's open height; closed it is one line of its font.
    EXPECT_EQ(d.mode_combo()->geometry(), QRect(180, 35, 180, d.mode_combo()->sizeHint().height()));
    EXPECT_LT(d.mode_combo()->height(), 30);
    EXPECT_EQ(d.dev_ip_ctrl()->geometry(), QRect(180, 90, 180, 20));
    // Created once; "set" again reuses it where it is.
    d.move(d.pos() + QPoint(30, 20));
    // Read back after the move, so the check compares with where the dialog really is, not with
    // where it was asked to go.
    const QPoint moved = d.pos();
    EXPECT_EQ(&dialog(), &d);
    EXPECT_EQ(d.pos(), moved);
}

TEST_F(ConfigureDialog, ConnectOpensThePortAndShowsDisconnectThenClosesItAgain) {
    ASSERT_TRUE(pty.valid());
    CSetConfigure& d = dialog();
    choose_mode(d, 0);
    EXPECT_EQ(state.m_eState, kModeSerial);
    EXPECT_TRUE(d.port_combo()->isEnabled());
    EXPECT_FALSE(d.dev_ip_ctrl()->isEnabled());

    kv::test::TraceCapture traces;
    connect_to(d, pty.slave_path(), "115200");
    EXPECT_TRUE(links.serial.port().is_open());
    EXPECT_TRUE(traces.contains("com open success \n"));
    EXPECT_EQ(links.serial.port().port_name(), pty.slave_path());
    EXPECT_EQ(links.serial.port().baud(), 115200);
    EXPECT_EQ(d.connect_button()->picture_id(), 238);
    EXPECT_FALSE(d.port_combo()->isEnabled());
    EXPECT_FALSE(d.baud_combo()->isEnabled());
    EXPECT_NE(d.connected(), 0);
    const auto settings = pty.line_settings();
    ASSERT_TRUE(settings);
    EXPECT_EQ(cfgetospeed(&*settings), B115200);
    // Opening wrote nothing: the first bytes on the line are the ones written next.
    const std::vector<std::uint8_t> marker = {0x5A, 0xA5};
    ASSERT_EQ(links.serial.port().write_bytes(marker.data(), marker.size()), 2);
    EXPECT_EQ(pty.read_master(marker.size(), std::chrono::seconds(2)), marker);

    QTest::mouseClick(d.connect_button(), Qt::LeftButton);
    EXPECT_FALSE(links.serial.port().is_open());
    EXPECT_EQ(d.connect_button()->picture_id(), 237);
    EXPECT_TRUE(d.port_combo()->isEnabled());
    EXPECT_EQ(d.connected(), 0);
}

TEST_F(ConfigureDialog, APathThatNamesNoDeviceFailsAndChangesNothing) {
    CSetConfigure& d = dialog();
    choose_mode(d, 0);
    kv::test::TraceCapture traces;
    connect_to(d, "/dev/no-such-serial-port", "9600");
    EXPECT_TRUE(traces.contains("com open failed \n"));
    EXPECT_FALSE(links.serial.port().is_open());
    EXPECT_EQ(d.connect_button()->picture_id(), 237);
    EXPECT_TRUE(d.port_combo()->isEnabled());
    EXPECT_EQ(d.connected(), 0);
}

TEST_F(ConfigureDialog, ConnectInLanModeDoesNothing) {
    CSetConfigure& d = dialog();
    d.port_combo()->setEditText(QString::fromStdString(pty.slave_path()));
    QTest::mouseClick(d.connect_button(), Qt::LeftButton);
    EXPECT_FALSE(links.serial.port().is_open());
    EXPECT_EQ(d.connect_button()->picture_id(), 237);
}

TEST_F(ConfigureDialog, LanWithThePortOpenThenSerialConnectReopensIt) {
    CSetConfigure& d = dialog();
    choose_mode(d, 0);
    connect_to(d, pty.slave_path(), "115200");
    ASSERT_TRUE(links.serial.port().is_open());
    choose_mode(d, 1);
    EXPECT_EQ(state.m_eState, kModeNetwork);
    EXPECT_TRUE(links.serial.port().is_open()) << "the port stays open in LAN mode";
    EXPECT_EQ(d.connect_button()->picture_id(), 237);
    EXPECT_EQ(d.connected(), 0);

    choose_mode(d, 0);
    kv::test::TraceCapture traces;
    connect_to(d, pty.slave_path(), "57600");
    EXPECT_TRUE(traces.contains("close the com \n"));
    EXPECT_TRUE(traces.contains("com open success \n"));
    EXPECT_TRUE(links.serial.port().is_open());
    // Open again at the new speed.
    EXPECT_EQ(links.serial.port().baud(), 57600);
    const auto settings = pty.line_settings();
    ASSERT_TRUE(settings);
    EXPECT_EQ(cfgetospeed(&*settings), B57600);
    EXPECT_EQ(d.connect_button()->picture_id(), 238);
}

TEST_F(ConfigureDialog, APortThatVanishesShowsConnectWithItsListsBack) {
    CSetConfigure& d = dialog();
    choose_mode(d, 0);
    connect_to(d, pty.slave_path(), "115200");
    ASSERT_EQ(d.connect_button()->picture_id(), 238);
    pty.close_master();
    for (int i = 0; i < 40 && d.connect_button()->picture_id() != 237; ++i) {
        QTest::qWait(50);
    }
    EXPECT_FALSE(links.serial.port().is_open());
    EXPECT_EQ(d.connect_button()->picture_id(), 237);
    EXPECT_TRUE(d.port_combo()->isEnabled());
    EXPECT_TRUE(d.baud_combo()->isEnabled());
    EXPECT_EQ(d.connected(), 0);
}

TEST_F(ConfigureDialog, ChangeIpSendsTheNewAddressToTheSelectedDevice) {
    auto device = select_switcher_on_loopback();
    CSetConfigure& d = dialog();
    type_ip(d, "192.168.1.50");
    QTest::mouseClick(d.change_ip_button(), Qt::LeftButton);
    // The simulator answers on its own time, so the log is waited for before it is read.
    ASSERT_TRUE(simulator.log()->wait_for_size(1, std::chrono::seconds(2)));
    const auto entry = simulator.log()->entries().at(0);
    ASSERT_EQ(entry.bytes.size(), 32u);
    EXPECT_EQ(entry.bytes[16], 0x05);
    EXPECT_EQ(std::vector<std::uint8_t>(entry.bytes.begin() + 17, entry.bytes.begin() + 29),
              (std::vector<std::uint8_t>{0xC0, 0xA8, 0x01, 0x32, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(entry.bytes[4], 0x82);
    EXPECT_EQ(entry.bytes[5], 0x01);
    // Shows that the device took the new address, not merely that the request arrived.
    EXPECT_EQ(device->matrix()->ip_settings[3], 0x32);
    EXPECT_TRUE(messages.shown.empty());
}

// Covers parts above 255, a missing last part, loopback, a first part of 0, multicast and
// broadcast.
TEST_F(ConfigureDialog, ChangeIpRefusesAddressesADeviceCannotTake) {
    select_switcher_on_loopback();
    CSetConfigure& d = dialog();
    for (const char* typed :
         {"999.300.1.2", "192.168.1.", "127.0.0.1", "0.1.2.3", "224.1.1.1", "255.255.255.255"}) {
        // Cleared each time, so exactly one message must come from each address.
        messages.shown.clear();
        type_ip(d, typed);
        QTest::mouseClick(d.change_ip_button(), Qt::LeftButton);
        ASSERT_EQ(messages.shown.size(), 1u) << typed;
        EXPECT_EQ(messages.shown[0].is_error, true);
        EXPECT_FALSE(messages.shown[0].text.empty());
    }
    // Gives a datagram sent by mistake time to arrive before the log is found empty.
    QTest::qWait(100);
    EXPECT_EQ(simulator.log()->size(), 0u) << "nothing was sent";
}

// The field holds a bad address too, yet the only message is about the device: the selection is
// checked first.
TEST_F(ConfigureDialog, ChangeIpWithoutASelectedDeviceAsksForOneWhateverTheField) {
    CSetConfigure& d = dialog();
    type_ip(d, "999.1.1.1");
    QTest::mouseClick(d.change_ip_button(), Qt::LeftButton);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Please choose a device");
}

TEST_F(ConfigureDialog, CloseHidesItAndEnterOrEscapeDoNot) {
    CSetConfigure& d = dialog();
    // Qt's stock dialogs close on Escape and may press a default button on Return, so both keys
    // are tried on a child widget and on the dialog itself.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        QTest::keyClick(d.baud_combo(), key);
        QTest::keyClick(&d, key);
        EXPECT_TRUE(d.isVisible());
    }
    choose_mode(d, 0);
    kv::test::TraceCapture traces;
    d.close();
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(traces.contains(" close \n"));
    // Opening again must give the same object, with the serial mode chosen before the close still
    // in place.
    EXPECT_EQ(&dialog(), &d);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.mode_combo()->currentIndex(), 0) << "its state is kept";
}

}  // namespace
}  // namespace kv::ui
