#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include "matrix/matrix_page.h"
#include "multiview/multiview_page.h"
#include "search_support.h"
#include "sim/hub.h"

namespace kv::ui {
namespace {

using test::kLoopback;

class NetworkSearch : public testing::Test, protected test::PanelFixture {
protected:
    // Devices answering from 127.0.0.1, 127.0.0.2, ... on one port.
    void answer_with(std::vector<std::shared_ptr<sim::Device>> devices) {
        sim::Hub& hub = simulator.add_hub(std::move(devices), test::free_udp_port());
        std::string error;
        ASSERT_TRUE(simulator.start(&error)) << error;
        services.udp.device_port = hub.port();
    }
    void answer_with_one(sim::MatrixDevice device) { answer_with({simulator.add_matrix(device)}); }
    void scan() { QTest::mouseClick(window().scan_button(), Qt::LeftButton); }
    QString status() { return window().status_text()->text(); }
};

TEST_F(NetworkSearch, OneSwitcherIsListedWithItsAddressAndItsPageOpens) {
    sim::MatrixDevice ab;
    ab.name = {'A', 'B'};
    ab.number = 3;
    answer_with_one(ab);
    scan();
    EXPECT_EQ(entries(), QStringList{"AB_127.0.0.1"});
    EXPECT_EQ(status(), "Connected - 1 ");
    EXPECT_EQ(state.m_device_index, 0);
    EXPECT_EQ(state.m_device_list[0].address_text(), "127.0.0.1");
    EXPECT_EQ(state.m_device_list[0].device_number, 3);
    EXPECT_EQ(state.m_device_list[0].device_type, 0x82);
    EXPECT_NE(qobject_cast<CClass_matrix_control*>(window().page()), nullptr);
    EXPECT_EQ(window().page()->geometry().topLeft(),
              QPoint(state.m_page_rect.left, state.m_page_rect.top));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(state.m_udpSockfd);
}

TEST_F(NetworkSearch, NamesAreShownAsPlainTextWhateverTheirBytes) {
    sim::MatrixDevice odd;
    odd.name = {'<', 'b', '>', '%', 's', 0xE9, '<', '/', 'b', '>'};
    answer_with_one(odd);
    scan();
    ASSERT_EQ(device_list()->count(), 1);
    EXPECT_EQ(device_list()->itemText(0), QString::fromLatin1("<b>%s\xE9</b>_127.0.0.1"));
}

TEST_F(NetworkSearch, TwoSwitchersAreListedInArrivalOrderAndTheFirstPageOpens) {
    answer_with(sim::Hub::make_matrices(2, simulator.log()));
    scan();
    EXPECT_EQ(entries(), (QStringList{"MATRIX1_127.0.0.1", "MATRIX2_127.0.0.2"}));
    EXPECT_EQ(status(), "Connected - 2 ");
    EXPECT_EQ(state.m_device_index, 0);
    EXPECT_NE(qobject_cast<CClass_matrix_control*>(window().page()), nullptr);
}

TEST_F(NetworkSearch, AllOf128SwitchersAnsweringAtOnceAreListed) {
    answer_with(sim::Hub::make_matrices(128, simulator.log()));
    scan();
    ASSERT_EQ(device_list()->count(), 128);
    EXPECT_EQ(status(), "Connected - 128 ");
    QSet<QString> addresses;
    for (int i = 0; i < 128; ++i) {
        addresses.insert(QString::fromLatin1(state.m_device_list[i].address_text().data(),
                                             state.m_device_list[i].address_text().size()));
    }
    EXPECT_EQ(addresses.size(), 128);
}

TEST_F(NetworkSearch, AMultiviewerOverTheNetworkIsNotListed) {
    answer_with({simulator.add_multiviewer()});
    scan();
    EXPECT_EQ(entries(), QStringList{"No Device Found"});
    EXPECT_EQ(status(), "No Device Connected ");
    EXPECT_EQ(state.m_device_index, -1);
    EXPECT_EQ(window().page(), nullptr);
    EXPECT_GE(simulator.log()->size(), 1u) << "the multiviewer did hear the request";
}

TEST_F(NetworkSearch, NothingAnsweringGivesNoDeviceFoundAfterTheWholeWindow) {
    services.udp.device_port = test::free_udp_port();
    kv::test::TraceCapture traces;
    const auto start = clock.now_ms();
    scan();
    EXPECT_GE(clock.now_ms() - start, 2000);
    EXPECT_EQ(entries(), QStringList{"No Device Found"});
    EXPECT_EQ(status(), "No Device Connected ");
    EXPECT_EQ(window().page(), nullptr);
    EXPECT_TRUE(traces.contains("time over \n"));
}

TEST_F(NetworkSearch, JunkAndLateRepliesDoNotCrowdOutGoodOnes) {
    sim::MatrixDevice noisy;
    auto device = simulator.add_matrix(noisy);
    sim::Faults faults;
    faults.junk_count = 200;
    faults.delay_ms = 300;
    device->set_faults(faults);
    answer_with({device});
    scan();
    EXPECT_EQ(entries(), QStringList{"MATRIX_127.0.0.1"});
}

TEST_F(NetworkSearch, ALocalPortHeldElsewhereShowsCreateSocketErrAndChangesNothing) {
    answer_with_one({});
    QUdpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress(QHostAddress::AnyIPv4), services.udp.local_port,
                            QAbstractSocket::DontShareAddress));
    kv::test::TraceCapture traces;
    scan();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Create socket err");
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::OkCancel);
    EXPECT_TRUE(traces.contains("create socket fail \n"));
    EXPECT_EQ(device_list()->count(), 0);
    EXPECT_EQ(status(), "No Device Connected ");
    EXPECT_EQ(state.m_device_index, -1);
    EXPECT_EQ(window().page(), nullptr);
}

TEST_F(NetworkSearch, ANewSearchClosesThePageAndClearsEveryRecord) {
    answer_with(sim::Hub::make_matrices(3, simulator.log()));
    scan();
    ASSERT_EQ(device_list()->count(), 3);
    QPointer<QWidget> first_page = window().page();
    simulator.stop();
    scan();
    EXPECT_TRUE(first_page.isNull());
    EXPECT_EQ(entries(), QStringList{"No Device Found"});
    for (const DeviceRecord& r : state.m_device_list) {
        EXPECT_TRUE(r.address_text().empty());
    }
}

TEST_F(NetworkSearch, ChoosingAnEntryOpensItsDeviceAndNoDeviceFoundSelectsNothing) {
    answer_with(sim::Hub::make_matrices(2, simulator.log()));
    scan();
    QPointer<QWidget> first_page = window().page();
    ASSERT_FALSE(first_page.isNull());
    choose_entry(1);
    EXPECT_EQ(state.m_device_index, 1);
    EXPECT_TRUE(first_page.isNull()) << "a new choice replaces the page";
    EXPECT_NE(qobject_cast<CClass_matrix_control*>(window().page()), nullptr);

    simulator.stop();
    scan();
    ASSERT_EQ(entries(), QStringList{"No Device Found"});
    choose_entry(0);
    EXPECT_EQ(state.m_device_index, -1);
    EXPECT_EQ(window().page(), nullptr);
}

TEST_F(NetworkSearch, TheWindowShowsItIsBusyAndHoldsInputWhileItWaits) {
    answer_with_one({});
    std::vector<int> progress;
    bool visible_while_waiting = false;
    int scans_started = 0;
    QObject::connect(window().scan_button(), &QAbstractButton::clicked, [&] { ++scans_started; });
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        visible_while_waiting = visible_while_waiting || window().busy_bar()->isVisible();
        progress.push_back(window().busy_bar()->value());
        if (progress.size() == 3) {
            // A click that reaches the window mid-search must not start a second one.
            QTest::mouseClick(window().scan_button(), Qt::LeftButton);
        }
    });
    ticker.start(200);
    scan();
    ticker.stop();
    EXPECT_TRUE(visible_while_waiting);
    ASSERT_GE(progress.size(), 4u);
    EXPECT_LT(progress.front(), progress.back());
    EXPECT_LE(progress.back(), 2000);
    EXPECT_FALSE(window().busy_bar()->isVisible());
    EXPECT_EQ(entries(), QStringList{"MATRIX_127.0.0.1"});
    EXPECT_EQ(scans_started, 2);
    int discovery_requests = 0;
    for (const auto& entry : simulator.log()->entries()) {
        discovery_requests += entry.bytes.size() > 16 && entry.bytes[16] == 0xFF ? 1 : 0;
    }
    EXPECT_EQ(discovery_requests, 1) << "one discovery request on the wire";
}

}  // namespace
}  // namespace kv::ui
