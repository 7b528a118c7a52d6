/*
 * Clicks the window's scan button with simulated devices on the network link, then checks the
 * device list, the status text, the opened page and the records in state. A test sets up whatever
 * will answer before it scans, because the click returns only when the search has ended. The first
 * fixture runs over real loopback sockets in real time, which the port and busy-bar tests need.
 * The second runs over memory links on a test clock, so it can fix delays, arrival order and raw
 * reply bytes exactly.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QUdpSocket>

#include "matrix/matrix_page.h"
#include "multiview/multiview_page.h"
#include "protocol/discovery.h"
#include "search_support.h"
#include "sim/hub.h"
#include "support/hex.h"
#include "support/sim_faults.h"

namespace kv::ui {
namespace {

using test::kLoopback;

class NetworkSearch : public testing::Test, protected test::PanelFixture {
protected:
    // Devices answering from 127.0.0.1, 127.0.0.2, ... on one port.
    void answer_with(std::vector<std::shared_ptr<sim::Device>> devices) {
        sim::Hub& hub = simulator.add_hub(std::move(devices), test::free_udp_port());
        std::string error;
        // A failed ASSERT leaves only this helper, not the test that called it: the scan would
        // still run, with device_port at its earlier value.
        ASSERT_TRUE(simulator.start(&error)) << error;
        services.udp.device_port = hub.port();
    }
    void answer_with_one(sim::MatrixDevice device) { answer_with({simulator.add_matrix(device)}); }
    // A scan, and the read-back of the page it opens, as the operator waits for both.
    void scan() {
        // The search runs inside this click, which returns when the search is over. The page it
        // opened may still be reading its device back, hence the second wait; that wait's result
        // is dropped, so a timeout there does not itself fail the test.
        QTest::mouseClick(window().scan_button(), Qt::LeftButton);
        read_backs_done();
    }
    QString status() { return window().status_text()->text(); }
};

TEST_F(NetworkSearch, OneSwitcherIsListedWithItsAddressAndItsPageOpens) {
    sim::MatrixDevice ab;
    ab.name = {'A', 'B'};
    ab.number = 3;
    answer_with_one(ab);
    scan();
    // An entry is the name from the reply, an underscore and the address the reply came from.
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
    EXPECT_FALSE(links.udp.is_open());
}

TEST_F(NetworkSearch, AllOf128SwitchersAnsweringAtOnceAreListed) {
    answer_with(sim::Hub::make_matrices(128, simulator.log()));
    scan();
    ASSERT_EQ(device_list()->count(), 128);
    EXPECT_EQ(status(), "Connected - 128 ");
    // The set drops duplicates, so a size of 128 proves that each record holds an address of its
    // own; the count in the list alone would not show one device listed twice.
    QSet<QString> addresses;
    for (int i = 0; i < 128; ++i) {
        addresses.insert(QString::fromLatin1(state.m_device_list[i].address_text().data(),
                                             state.m_device_list[i].address_text().size()));
    }
    EXPECT_EQ(addresses.size(), 128);
}

TEST_F(NetworkSearch, NothingAnsweringGivesNoDeviceFoundAfterTheWholeWindow) {
    services.udp.device_port = test::free_udp_port();
    // Something on the device port hears the request and never answers.
    QUdpSocket listener;
    ASSERT_TRUE(listener.bind(QHostAddress(QHostAddress::LocalHost), services.udp.device_port));
    kv::test::TraceCapture traces;
    // Only a lower bound is checked: with no answer the search may not give up before its 2000 ms
    // are over, but a slow machine may take longer.
    const auto start = clock.now_ms();
    scan();
    EXPECT_GE(clock.now_ms() - start, 2000);
    EXPECT_EQ(entries(), QStringList{"No Device Found"});
    EXPECT_EQ(status(), "No Device Connected ");
    EXPECT_EQ(window().page(), nullptr);
    EXPECT_TRUE(traces.contains("time over \n"));
    EXPECT_EQ(state.m_found_count, 0);
    EXPECT_EQ(state.m_device_index, -1);
    EXPECT_FALSE(links.udp.is_open());
    // One discovery request went out, and nothing else.
    ASSERT_TRUE(listener.hasPendingDatagrams() || listener.waitForReadyRead(1000));
    // The buffer takes the size of the waiting datagram, since readDatagram throws away whatever
    // does not fit and the comparison needs the whole request.
    QByteArray heard(static_cast<int>(listener.pendingDatagramSize()), '\0');
    listener.readDatagram(heard.data(), heard.size());
    EXPECT_EQ(Bytes(heard.begin(), heard.end()), build_discovery_request(1));
    EXPECT_FALSE(listener.hasPendingDatagrams());
}

TEST_F(NetworkSearch, ALocalPortHeldElsewhereShowsCreateSocketErrAndChangesNothing) {
    answer_with_one({});
    QUdpSocket holder;
    // DontShareAddress makes this bind exclusive, and AnyIPv4 covers every local address, so the
    // panel's own bind to the same port has to fail.
    ASSERT_TRUE(holder.bind(QHostAddress(QHostAddress::AnyIPv4), services.udp.local_port,
                            QAbstractSocket::DontShareAddress));
    kv::test::TraceCapture traces;
    scan();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Create socket err");
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::OkCancel);
    EXPECT_TRUE(traces.contains("create socket fail \n"));
    // The list stays empty, without even a "No Device Found" entry: that entry is the result of a
    // search that ran, and this one never got its socket.
    EXPECT_EQ(device_list()->count(), 0);
    EXPECT_EQ(status(), "No Device Connected ");
    EXPECT_EQ(state.m_device_index, -1);
    EXPECT_EQ(window().page(), nullptr);
    EXPECT_FALSE(links.udp.is_open());

    // Once the port is free, the first request the switcher hears is the next
    // scan's discovery.
    holder.close();
    scan();
    ASSERT_GE(simulator.log()->size(), 1u);
    EXPECT_EQ(simulator.log()->entries()[0].bytes, build_discovery_request(1));
    EXPECT_EQ(entries(), QStringList{"MATRIX_127.0.0.1"});
}

TEST_F(NetworkSearch, TheWindowShowsItIsBusyAndHoldsInputWhileItWaits) {
    answer_with_one({});
    std::vector<int> progress;
    bool visible_while_waiting = false;
    int scans_started = 0;
    // This counts the button's clicked signals, not searches. Both the click below and the one
    // made by the ticker arrive, so it ends at 2 while the log holds a single discovery request.
    QObject::connect(window().scan_button(), &QAbstractButton::clicked, [&] { ++scans_started; });
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // Once the bar has been seen, the flag stays true, whatever later ticks find.
        visible_while_waiting = visible_while_waiting || window().busy_bar()->isVisible();
        progress.push_back(window().busy_bar()->value());
        // Each tick adds one sample, so the size is 3 exactly once, about 600 ms into the search,
        // and only one extra click is made.
        if (progress.size() == 3) {
            // A click that reaches the window mid-search must not start a second one.
            QTest::mouseClick(window().scan_button(), Qt::LeftButton);
        }
    });
    // The ticker has to start before the click, which blocks until the search ends; its ticks run
    // in the events handled during that wait. Two seconds at 200 ms give about ten samples, so
    // asking for four leaves room for a slow machine.
    ticker.start(200);
    // The click alone: the bar's progress is the search's.
    QTest::mouseClick(window().scan_button(), Qt::LeftButton);
    ticker.stop();
    EXPECT_TRUE(visible_while_waiting);
    ASSERT_GE(progress.size(), 4u);
    EXPECT_LT(progress.front(), progress.back());
    EXPECT_LE(progress.back(), 2000);
    // The page the search opened reads its switcher back next; the bar goes
    // once that has ended too.
    ASSERT_TRUE(read_backs_done());
    EXPECT_FALSE(window().busy_bar()->isVisible());
    EXPECT_EQ(entries(), QStringList{"MATRIX_127.0.0.1"});
    EXPECT_EQ(scans_started, 2);
    int discovery_requests = 0;
    for (const auto& entry : simulator.log()->entries()) {
        // Byte 16 of a frame holds the command, 0xFF for discovery. The log also holds the page's
        // read-back requests, so they must be filtered out, and the size test keeps shorter
        // entries from being indexed past their end.
        discovery_requests += entry.bytes.size() > 16 && entry.bytes[16] == 0xFF ? 1 : 0;
    }
    EXPECT_EQ(discovery_requests, 1) << "one discovery request on the wire";
}

// The same search on memory links and a test clock: its logic, without sitting
// through the two seconds each time.
class NetworkSearchOnATestClock : public testing::Test, protected test::MemoryPanelFixture {
protected:
    // Devices answering from 10.0.0.1, 10.0.0.2, ...
    void answer_with(std::vector<std::shared_ptr<sim::Device>> devices) {
        std::uint32_t address = 0x0A000001;
        for (auto& d : devices) {
            network.attach(d, address++);
            // The move comes after attach, because it leaves d empty. The fixture keeps the
            // devices so that silence_all can reach them later.
            devices_.push_back(std::move(d));
        }
    }
    std::shared_ptr<sim::Device> answer_with_one(sim::MatrixDevice device) {
        auto d = std::make_shared<sim::Device>(device, log);
        answer_with({d});
        return d;
    }
    // The devices stay attached and go on hearing requests; they just stop answering, so a second
    // scan finds nothing.
    void silence_all() {
        for (auto& d : devices_)
            d->set_faults(kv::test::silent());
    }
    // A scan, and the read-back of the page it opens, as the operator waits for both.
    void scan() {
        QTest::mouseClick(window().scan_button(), Qt::LeftButton);
        read_backs_done();
    }
    QString status() { return window().status_text()->text(); }

    std::shared_ptr<sim::CommandLog> log = std::make_shared<sim::CommandLog>();
    std::vector<std::shared_ptr<sim::Device>> devices_;
};

TEST_F(NetworkSearchOnATestClock, NamesAreShownAsPlainTextWhateverTheirBytes) {
    sim::MatrixDevice odd;
    // The name mixes markup, a format specifier and a byte above 0x7F. The entry must show one
    // character per byte, with 0xE9 read as Latin-1 and nothing interpreted.
    odd.name = {'<', 'b', '>', '%', 's', 0xE9, '<', '/', 'b', '>'};
    answer_with_one(odd);
    scan();
    ASSERT_EQ(device_list()->count(), 1);
    EXPECT_EQ(device_list()->itemText(0), QString::fromLatin1("<b>%s\xE9</b>_10.0.0.1"));
}

TEST_F(NetworkSearchOnATestClock, TwoSwitchersAreListedInArrivalOrderAndTheFirstPageOpens) {
    auto two = sim::Hub::make_matrices(2, log);
    two[0]->set_faults(kv::test::delayed(30));  // the second answers first
    answer_with(two);
    scan();
    EXPECT_EQ(entries(), (QStringList{"MATRIX2_10.0.0.2", "MATRIX1_10.0.0.1"}));
    EXPECT_EQ(status(), "Connected - 2 ");
    EXPECT_EQ(state.m_device_index, 0);
    EXPECT_EQ(state.m_device_list[0].device_number, 2);
    EXPECT_NE(qobject_cast<CClass_matrix_control*>(window().page()), nullptr);
}

TEST_F(NetworkSearchOnATestClock, AMultiviewerOverTheNetworkIsNotListed) {
    auto unit = std::make_shared<sim::Device>(sim::MultiviewerDevice{}, log);
    answer_with({unit});
    scan();
    EXPECT_EQ(entries(), QStringList{"No Device Found"});
    EXPECT_EQ(status(), "No Device Connected ");
    EXPECT_EQ(state.m_device_index, -1);
    EXPECT_EQ(window().page(), nullptr);
    EXPECT_GE(log->size(), 1u) << "the multiviewer did hear the request";
}

TEST_F(NetworkSearchOnATestClock, JunkAndLateRepliesDoNotCrowdOutGoodOnes) {
    sim::Faults faults;
    // The good reply comes behind 200 junk ones and 300 ms late, still well within the two-second
    // wait.
    faults.junk_count = 200;
    faults.delay_ms = 300;
    answer_with_one({})->set_faults(faults);
    scan();
    EXPECT_EQ(entries(), QStringList{"MATRIX_10.0.0.1"});
}

TEST_F(NetworkSearchOnATestClock, ANewSearchClosesThePageAndClearsEveryRecord) {
    answer_with(sim::Hub::make_matrices(3, log));
    scan();
    ASSERT_EQ(device_list()->count(), 3);
    // A QPointer turns null when its widget is destroyed, so the test can tell a deleted page from
    // one merely hidden or replaced.
    QPointer<QWidget> first_page = window().page();
    silence_all();
    scan();
    EXPECT_TRUE(first_page.isNull());
    EXPECT_EQ(entries(), QStringList{"No Device Found"});
    for (const DeviceRecord& r : state.m_device_list) {
        EXPECT_TRUE(r.address_text().empty());
    }
}

TEST_F(NetworkSearchOnATestClock, ChoosingAnEntryOpensItsDeviceAndNoDeviceFoundSelectsNothing) {
    answer_with(sim::Hub::make_matrices(2, log));
    scan();
    QPointer<QWidget> first_page = window().page();
    ASSERT_FALSE(first_page.isNull());
    choose_entry(1);
    EXPECT_EQ(state.m_device_index, 1);
    EXPECT_TRUE(first_page.isNull()) << "a new choice replaces the page";
    EXPECT_NE(qobject_cast<CClass_matrix_control*>(window().page()), nullptr);

    silence_all();
    scan();
    ASSERT_EQ(entries(), QStringList{"No Device Found"});
    // This entry sits at list position 0, which is also the index of the first device record; -1
    // shows that it was not taken for one.
    choose_entry(0);
    EXPECT_EQ(state.m_device_index, -1);
    EXPECT_EQ(window().page(), nullptr);
}

// Replies exactly as given, in order: each is taken or left by the search's rules.
TEST_F(NetworkSearchOnATestClock, EachRawReplyIsTakenOrLeftByTheSearchsRules) {
    using kv::test::from_hex;
    // The 26-byte reply of switcher AB, number 3, checksum bytes left as 00 00.
    const auto ab =
        from_hex("A5 6C 1A 00 82 03 01 00 00 00 00 00 00 00 00 00 FF 00 41 42 2D 00 2D 00 00 AE");
    auto multiviewer = ab;
    // Only the type byte differs from AB's reply, so the type alone must be what rules this one
    // out.
    multiviewer[4] = 0xA1;
    // Two markers: two entries with the same address, the second name longer.
    const std::vector<std::uint8_t> two_names_data = {0,   'C', 'D', '-', 'x', '-',
                                                      'E', 'F', '-', 0,   '-'};
    // A marker is two dashes with one byte between them, and a name runs from data byte 1 up to a
    // marker. The dashes at 3 and 5 give "CD", those at 8 and 10 give "CD-x-EF".
    auto two_names = build_frame(0x82, 7, 1, 0xFF, two_names_data.data(), two_names_data.size());
    // Longer than a discovery reply can be: left, whatever it holds.
    std::vector<std::uint8_t> long_data(200, 'Z');
    // These bytes form a valid marker after "ZZZZ", so the reply is left for its length, not for
    // want of a name.
    long_data[0] = 0;
    long_data[5] = '-';
    long_data[7] = '-';
    auto too_long = build_frame(0x82, 9, 1, 0xFF, long_data.data(), long_data.size());
    const auto short_reply =
        from_hex("A5 6C 15 00 82 03 01 00 00 00 00 00 00 00 00 00 FF 00 00 00 AE");
    const auto junk = from_hex("01 02 03");
    // Times are in microseconds and grow before each use: the first reply is due 2 ms from now and
    // the sixth 7 ms from now, all early in the search. They are queued before the scan because
    // the click blocks.
    std::int64_t at = clock.now_us() + 1000;
    for (const Bytes* reply : std::initializer_list<const Bytes*>{&junk, &multiviewer, &too_long,
                                                                  &short_reply, &ab, &two_names}) {
        network.deliver_at(at += 1000, Datagram{*reply, {0x0A000001, 7000}});
    }

    scan();

    EXPECT_EQ(entries(), (QStringList{"AB_10.0.0.1", "CD_10.0.0.1", "CD-x-EF_10.0.0.1"}));
    EXPECT_EQ(window().status_text()->text(), "Connected - 3 ");
    EXPECT_EQ(state.m_device_list[0].device_number, 3);
    EXPECT_EQ(state.m_device_list[0].device_type, 0x82);
    EXPECT_EQ(state.m_device_list[1].device_number, 7);
    EXPECT_EQ(state.m_device_list[2].address_text(), "10.0.0.1");
    // Three entries fill records 0 to 2; an empty fourth shows that no rejected reply left a
    // record behind.
    EXPECT_TRUE(state.m_device_list[3].address_text().empty());
}

}  // namespace
}  // namespace kv::ui
