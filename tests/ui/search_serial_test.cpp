/*
 * Runs the same scan over the serial link, with one simulated device on a pseudo-terminal line,
 * and checks the list, the page and which record counts as selected. A serial find goes into its
 * own fields of state, apart from the list of network devices, and selected_device picks between
 * them. A test puts its device on the line before scanning and changes its faults or the port
 * between scans.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "matrix/matrix_page.h"
#include "multiview/multiview_page.h"
#include "protocol/discovery.h"
#include "search_support.h"
#include "sim/pty_front_end.h"

namespace kv::ui {
namespace {

class SerialSearch : public testing::Test, protected test::PanelFixture {
protected:
    // A scan, and the read-back of the page it opens, as the operator waits for both.
    void scan() {
        QTest::mouseClick(window().scan_button(), Qt::LeftButton);
        read_backs_done();
    }
    QString status() { return window().status_text()->text(); }
};

TEST_F(SerialSearch, AMultiviewerIsFoundAndItsPageOpens) {
    device_on_line(sim::MultiviewerDevice{});
    scan();
    // A serial entry is the name alone, since there is no address to add.
    EXPECT_EQ(entries(), QStringList{"MULTIVIEW"});
    EXPECT_EQ(status(), "Connected - 1 ");
    // The type found is kept here, while device_type in the serial record stays 0, as checked
    // below.
    EXPECT_EQ(state.m_serial_device_type, 0xA1);
    EXPECT_NE(qobject_cast<CClass_16view_dlg*>(window().page()), nullptr);
    // The serial device is its own record: no address, header bytes 00 00.
    const DeviceRecord* selected = selected_device(state);
    ASSERT_EQ(selected, &state.m_serial_device);
    EXPECT_TRUE(selected->address_text().empty());
    EXPECT_EQ(selected->device_type, 0);
    EXPECT_EQ(selected->device_number, 0);
    // The request went out as the serial form.
    const auto log = simulator.log()->entries();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].bytes, build_discovery_request(0));
}

TEST_F(SerialSearch, AReplyArrivingInPiecesIsTakenOnceWhole) {
    auto device = device_on_line(sim::MatrixDevice{});
    sim::Faults pieces;
    // With these settings a reply of 26 bytes, say, would come as six pieces with five gaps, about
    // 200 ms in all, so the search has to gather bytes across several reads.
    pieces.chunk_size = 5;
    pieces.chunk_gap_ms = 40;
    device->set_faults(pieces);
    scan();
    EXPECT_EQ(entries(), QStringList{"MATRIX"});
    EXPECT_NE(qobject_cast<CClass_matrix_control*>(window().page()), nullptr);
}

TEST_F(SerialSearch, NoAnswerGivesNoDeviceFoundEvenAfterAnEarlierFind) {
    auto device = device_on_line(sim::MultiviewerDevice{});
    scan();
    ASSERT_EQ(entries(), QStringList{"MULTIVIEW"});
    // The same unit stays on the line and only stops replying, so an entry or page left over from
    // the first scan would show up here.
    sim::Faults silent;
    silent.no_reply = true;
    device->set_faults(silent);
    scan();
    EXPECT_EQ(entries(), QStringList{"No Device Found"});
    EXPECT_EQ(status(), "No Device Connected ");
    EXPECT_EQ(state.m_device_index, -1);
    EXPECT_EQ(window().page(), nullptr);
    EXPECT_EQ(selected_device(state), nullptr);
}

TEST_F(SerialSearch, ALanSwitcherFoundEarlierIsNeverTheSerialSelection) {
    // A serial find also sets m_device_index to 0, so a lookup by index alone would return this
    // switcher; the record is filled in to catch that.
    state.m_device_list[0].set_address_text("192.168.1.20");
    state.m_device_list[0].device_type = 0x82;
    device_on_line(sim::MultiviewerDevice{});
    scan();
    const DeviceRecord* selected = selected_device(state);
    ASSERT_NE(selected, nullptr);
    EXPECT_NE(selected, &state.m_device_list[0]);
    // A network search clears these records, but a serial one must leave them as they are.
    EXPECT_EQ(state.m_device_list[0].address_text(), "192.168.1.20") << "untouched";
}

TEST_F(SerialSearch, AClosedPortSaysSoAndChangesNothing) {
    auto device = device_on_line(sim::MultiviewerDevice{});
    scan();
    QPointer<QWidget> page = window().page();
    ASSERT_FALSE(page.isNull());
    links.serial.port().close_port(500);
    // Taken before the failing scan, this count is the index of the next request to be logged:
    // with 2 entries so far, that is log[2]. Anything the failed scan had sent would land there in
    // place of the later discovery.
    const std::size_t heard = simulator.log()->size();
    kv::test::TraceCapture traces;
    scan();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Please open the serial port first!");
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::OkCancel);
    EXPECT_TRUE(traces.contains("open com  fail \n"));
    EXPECT_FALSE(page.isNull());
    // The same widget is still shown, not a new page for the same unit: the port is checked before
    // anything is closed or cleared.
    EXPECT_EQ(window().page(), page.data());
    EXPECT_EQ(entries(), QStringList{"MULTIVIEW"});
    EXPECT_EQ(status(), "Connected - 1 ");
    EXPECT_FALSE(links.serial.port().is_open());
    EXPECT_EQ(state.m_serial_device_type, 0xA1);
    EXPECT_EQ(state.m_device_index, 0);

    // The next request the unit hears is the discovery of a scan on the reopened port.
    ASSERT_TRUE(links.serial.port().open_port(line->slave_path(), 115200));
    scan();
    const auto log = simulator.log()->entries();
    // This also guards the index on the next line, which would be out of range if nothing new had
    // been heard.
    ASSERT_GT(log.size(), heard);
    EXPECT_EQ(log[heard].bytes, build_discovery_request(0));
    EXPECT_EQ(entries(), QStringList{"MULTIVIEW"});
}

}  // namespace
}  // namespace kv::ui
