/*
 * Drives the matrix page against a simulated switcher on a serial line and checks both ends: the
 * bytes the simulator logged, and the pictures and route rows the application holds. A test puts
 * the switcher on the line with its port open or closed, opens the page by a scan or from a
 * hand-filled device list, then clicks keys. Log positions depend on how the page was opened,
 * since a scan logs a discovery request before the read-back.
 */
#include <gtest/gtest.h>

#include "matrix_page_support.h"
#include "protocol/discovery.h"
#include "protocol/matrix_texts.h"

namespace kv::ui {
namespace {

using test::digit_pictures;
using test::grey_row;

class MatrixPageOnALine : public testing::Test, protected test::MatrixPageFixture {
protected:
    // A scan, and the read-back of the page it opens, as the operator waits for both.
    void scan() {
        QTest::mouseClick(window().scan_button(), Qt::LeftButton);
        read_backs_done();
    }

    // Listed as a serial search lists the one device on the line, without a search.
    void list_serial_switcher() {
        // Type, source and count must agree with the one entry added below, since no search runs
        // to fill them in.
        state.m_serial_device_type = 0x82;
        state.m_device_list_source = DeviceListSource::Serial;
        state.m_found_count = 1;
        device_list()->addItem("MATRIX");
    }
};

TEST_F(MatrixPageOnALine, ASerialScanOpensThePageAndReadsTheRoutesOverTheLine) {
    sim::MatrixDevice switcher;
    switcher.routes = {8, 8, 1, 1, 6, 6, 2, 2};
    switcher_on_line(switcher, /*open_port=*/true);
    scan();
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(row("status"), digit_pictures({8, 8, 1, 1, 6, 6, 2, 2}, true));
    EXPECT_EQ(session().switcher.routes, (MatrixRow{8, 8, 1, 1, 6, 6, 2, 2}));
    const auto log = simulator.log()->entries();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].bytes, build_discovery_request(0));
    EXPECT_EQ(log[1].bytes, route_read_back_frame(kModeSerial));
    EXPECT_EQ(log[1].link, sim::Link::serial);
}

TEST_F(MatrixPageOnALine, ApplyWritesTheRouteTextToThePort) {
    auto device = switcher_on_line({}, true);
    scan();
    ASSERT_NE(page(), nullptr);
    click_key("input", 3);
    for (int j : {1, 4, 8})
        click_key("output", j);
    click("apply_button");
    // Entries 0 and 1 are the discovery request and the read-back from the scan, so the route text
    // is entry 2. It names input 3, then outputs 1, 4 and 8; those three places of the row become
    // 3 and the rest keep their starting values.
    ASSERT_TRUE(log_reaches(3));
    EXPECT_EQ(received(2), "3V1,4,8.");
    EXPECT_EQ(simulator.log()->entries()[2].link, sim::Link::serial);
    EXPECT_EQ(device->matrix()->routes, (MatrixRow{3, 2, 3, 3, 5, 6, 7, 3}));
    EXPECT_EQ(row("status"), digit_pictures({3, 2, 3, 3, 5, 6, 7, 3}, true));
}

TEST_F(MatrixPageOnALine, WithThePortClosedNothingIsSentOrRecordedAndOnlyTheButtonsLightUp) {
    switcher_on_line({}, /*open_port=*/false);
    list_serial_switcher();
    kv::test::TraceCapture traces;
    ASSERT_NE(choose_device(), nullptr);
    EXPECT_FALSE(traces.contains("read matrix \n")) << "no read-back on a closed port";
    EXPECT_FALSE(links.serial.port().is_open());
    EXPECT_EQ(session().switcher.routes, (MatrixRow{}));
    EXPECT_EQ(row("status"), grey_row());

    click_key("input", 3);
    click_key("output", 1);
    // Taken after the two key presses, so the chosen input and output belong to the baseline and
    // only the effect of the three buttons can differ.
    const auto before = all_pictures();
    click("apply_button");
    EXPECT_EQ(picture("apply_button"), 244);
    click("one_to_all_button");
    EXPECT_EQ(picture("one_to_all_button"), 240);
    EXPECT_EQ(picture("apply_button"), 243);
    click("one_to_one_button");
    EXPECT_EQ(picture("one_to_one_button"), 242);
    EXPECT_EQ(picture("one_to_all_button"), 239);

    auto after = all_pictures();
    for (const char* name : {"apply_button", "one_to_all_button", "one_to_one_button"}) {
        after[name] = before.at(name);
    }
    EXPECT_EQ(after, before) << "no key changed";
    EXPECT_EQ(state.matrix_page.m_matrix_input, 3);
    EXPECT_EQ(state.matrix_page.m_matrix_applied, (MatrixRow{}));
    EXPECT_EQ(session().switcher.routes, (MatrixRow{}));
    EXPECT_TRUE(messages.shown.empty());

    // The first bytes the switcher hears are those sent once the port is open.
    ASSERT_TRUE(links.serial.port().open_port(line->slave_path(), 115200));
    click("one_to_one_button");
    // A log of exactly one entry also shows that the clicks made on the closed port were not held
    // back and sent later.
    ASSERT_TRUE(log_reaches(1));
    EXPECT_EQ(simulator.log()->size(), 1u);
    EXPECT_EQ(received(0), "All#.");
    EXPECT_EQ(row("status"), digit_pictures({1, 2, 3, 4, 5, 6, 7, 8}, true));
}

TEST_F(MatrixPageOnALine, AReadBackReplyWithAnotherCommandLeavesTheStatusRowAlone) {
    sim::MatrixDevice switcher;
    switcher.routes = {7, 7, 7, 7, 7, 7, 7, 7};
    auto device = switcher_on_line(switcher, true);
    list_serial_switcher();
    // Routes of 7 throughout would show at once if the reply were accepted. Altering byte 16 is
    // enough for the page to refuse it, so the row stays grey and the session keeps its default
    // routes.
    sim::Faults flipped;
    flipped.flip_byte = 16;
    device->set_faults(flipped);
    ASSERT_NE(choose_device(), nullptr);
    ASSERT_TRUE(log_reaches(1));
    EXPECT_EQ(row("status"), grey_row());
    EXPECT_EQ(session().switcher.routes, (MatrixRow{}));
}

}  // namespace
}  // namespace kv::ui
