/*
 * Drives the panel through clicks and keys against simulated devices and checks what the traffic
 * log window records, shows, filters and saves. The fixture puts one tap around the UDP sockets
 * and the serial port; an open log attaches a recorder to that tap, and the tests read the
 * resulting rows back through the table or the log's model. A fixture test sets up its devices
 * where it needs them, opens the log, then scans, because traffic sent while the log is closed
 * leaves no rows. The last test works without the panel and feeds a small log directly through a
 * tapped socket.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <map>
#include <tuple>

#include "app/take_verification.h"
#include "health/health_features.h"
#include "transports/qt_serial_port.h"
#include "matrix_page_support.h"
#include "sim/hub.h"
#include "support/sim_faults.h"
#include "traffic/traffic_model.h"
#include "traffic/traffic_tap.h"
#include "traffic/traffic_window.h"

namespace kv::ui {
namespace {

using traffic::Direction;

// The panel with its transports tapped as the application taps them, and the
// simulator as the devices.
class TrafficLog : public testing::Test, protected test::MatrixPageFixture {
protected:
    // The body runs after the members below are built, so the tap and the tapped factory exist by
    // the time the services are pointed at them. The serial port is wrapped the same way, so both
    // transports report to the one tap.
    TrafficLog() {
        services.sockets = &tapped_sockets;
        services.traffic = &tap;
        links.serial.port().set_port(
            std::make_unique<traffic::TappedSerialPort>(std::make_unique<QtSerialPort>(), tap));
    }

    // Two switchers answering from 127.0.0.1 and 127.0.0.2 on one port.
    void two_switchers() {
        // Both matrices sit behind one hub and share its port, so a row's peer differs by address
        // alone. The port is copied to the panel's settings once the hub has started; at() reads
        // it from there, so call at() after this.
        sim::Hub& hub = simulator.add_hub(sim::Hub::make_matrices(2, simulator.log()),
                                          kv::test::free_udp_port());
        std::string error;
        // A failed ASSERT here leaves this helper but not the test that called it; the test goes
        // on and fails at its own checks.
        ASSERT_TRUE(simulator.start(&error)) << error;
        services.udp.device_port = hub.port();
    }
    std::string at(const char* address) const {
        return std::string(address) + ":" + std::to_string(services.udp.device_port);
    }

    // The key press goes to the main window, which has to be active for the shortcut to fire,
    // hence the wait. The checks are EXPECTs because ASSERT cannot be used in a function that
    // returns a value; callers assert the returned pointer before using it.
    TrafficWindow* open_log_with_shortcut() {
        window().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window()));
        QTest::keyClick(&window(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        TrafficWindow* log = window().traffic_window();
        EXPECT_NE(log, nullptr);
        return log;
    }
    // A scan, and the read-back of the page it opens, as the operator waits for both.
    void scan() {
        QTest::mouseClick(window().scan_button(), Qt::LeftButton);
        read_backs_done();
    }
    // Goes out as one command for all three outputs, so the log gains one TX row, not three. It
    // needs a page to be open, which is why callers scan first.
    void route_3_to_1_4_8() {
        click_key("input", 3);
        for (int k : {1, 4, 8})
            click_key("output", k);
        click("apply_button");
    }

    // The lookup matches type and object name together, so the right name on a widget of another
    // type also fails. A miss is recorded with the name and returns null.
    template <typename T>
    T* control(TrafficWindow* log, const char* name) {
        T* found = log->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The rows the table shows, as direction, peer and meaning.
    using Row = std::tuple<std::string, std::string, std::string>;
    // Reads the model the table itself displays, so rows hidden by a filter are missing here and
    // an index is a place in the table. Use log->model() to see the recorded rows whatever the
    // filters say.
    std::vector<Row> shown(TrafficWindow* log) {
        QAbstractItemModel* m = control<QTableView>(log, "traffic_table")->model();
        std::vector<Row> rows;
        for (int r = 0; r < m->rowCount(); ++r) {
            rows.emplace_back(m->index(r, TrafficModel::kDirection).data().toString().toStdString(),
                              m->index(r, TrafficModel::kPeer).data().toString().toStdString(),
                              m->index(r, TrafficModel::kMeaning).data().toString().toStdString());
        }
        return rows;
    }
    // Picks the entry of a filter list whose value is `value`, with the keyboard.
    void pick(QComboBox* list, const QString& value) {
        // An empty value stands for the first entry, the one that filters nothing. An unknown
        // value gives -1 from findData and stops at the assert, before a key is pressed.
        const int target = value.isEmpty() ? 0 : list->findData(value);
        ASSERT_GE(target, 0) << value.toStdString();
        list->setFocus();
        // At most one of the two loops runs: going from entry 0 to entry 2 takes two Down presses,
        // going back takes two Up presses.
        while (list->currentIndex() < target)
            QTest::keyClick(list, Qt::Key_Down);
        while (list->currentIndex() > target)
            QTest::keyClick(list, Qt::Key_Up);
        ASSERT_EQ(list->currentIndex(), target);
    }

    // Keep the tap declared before the factory that is built with it: members are initialized in
    // declaration order and destroyed in reverse.
    traffic::Tap tap;
    traffic::TappedSocketFactory tapped_sockets{sockets, tap};
};

// Searching backwards from position 0 can match nowhere but at the start, so the rest of a long
// text is not scanned.
bool starts_with(const std::string& text, const std::string& head) {
    return text.rfind(head, 0) == 0;
}

TEST_F(TrafficLog, TheWindowMenuGainsTheEntryAfterItsItemsAndTheShortcutOpensTheLog) {
    QStringList texts;
    for (QAction* a : window().window_menu()->actions())
        texts << (a->isSeparator() ? QString("-") : a->text());
    // The window's own items stay first; the additions follow, this one first.
    EXPECT_EQ(texts.mid(0, 6),
              (QStringList{"Minimize", "Close", "-", QString::fromUtf8("关于 VENTALIS(&A)..."), "-",
                           "Traffic log"}));
    QAction* entry = window().window_menu()->findChild<QAction*>("traffic_log_action");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    EXPECT_EQ(entry->shortcut(), QKeySequence("Ctrl+Shift+T"));

    EXPECT_EQ(window().traffic_window(), nullptr);
    TrafficWindow* log = open_log_with_shortcut();
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(log->isVisible());
    EXPECT_TRUE(log->recording());
    // The recorder on the tap is what makes traffic reach the log: present while the window is
    // open, gone after it is closed.
    EXPECT_NE(tap.recorder(), nullptr);
    for (const char* name : {"device_filter", "command_filter", "pause_button", "clear_button",
                             "save_button", "status_label", "traffic_table", "detail_view"}) {
        EXPECT_NE(log->findChild<QWidget*>(name), nullptr) << name;
    }

    // Closing stops the recording but keeps the window object, so the pointer stays usable and the
    // menu entry below brings the same one back.
    log->close();
    EXPECT_FALSE(log->recording());
    EXPECT_EQ(tap.recorder(), nullptr);
    entry->trigger();
    EXPECT_EQ(window().traffic_window(), log);  // the same window, made once
    EXPECT_TRUE(log->isVisible());
    EXPECT_TRUE(log->recording());
}

TEST_F(TrafficLog, WithoutATappedTransportTheEntryIsOff) {
    // Takes back what the fixture's constructor set, before this test first asks for the window.
    services.traffic = nullptr;
    QAction* entry = window().window_menu()->findChild<QAction*>("traffic_log_action");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->isEnabled());
    // A disabled action ignores its trigger, so the method is called directly to show that it
    // makes no window by itself either.
    window().show_traffic_log();
    EXPECT_EQ(window().traffic_window(), nullptr);
}

TEST_F(TrafficLog, AScanAndARouteAppearAsDecodedLines) {
    two_switchers();
    TrafficWindow* log = open_log_with_shortcut();
    ASSERT_NE(log, nullptr);
    scan();
    ASSERT_NE(page(), nullptr);
    route_3_to_1_4_8();

    const auto rows = shown(log);
    // One discovery request, two replies, the opened page's read-back request and its reply, and
    // the route text make six. It is an ASSERT because the checks below index up to row 5.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], Row("TX", at("127.0.0.1"), "Discovery request: device=81/FF link=1"));
    // Both replies, in whichever order they came.
    std::map<std::string, std::string> replies;
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(std::get<0>(rows[i]), "RX");
        // Keyed by peer, so arrival order does not matter. Two replies from one address would
        // leave a single entry and fail the comparison below.
        replies[std::get<1>(rows[i])] = std::get<2>(rows[i]);
    }
    EXPECT_EQ(replies,
              (std::map<std::string, std::string>{
                  {at("127.0.0.1"), "Discovery reply: names=\"MATRIX1\" device=82/01 link=1"},
                  {at("127.0.0.2"), "Discovery reply: names=\"MATRIX2\" device=82/02 link=1"},
              }));
    EXPECT_EQ(rows[3], Row("TX", at("127.0.0.1"), "Route read-back request: device=82/01 link=1"));
    EXPECT_EQ(std::get<0>(rows[4]), "RX");
    EXPECT_EQ(std::get<1>(rows[4]), at("127.0.0.1"));
    EXPECT_EQ(std::get<2>(rows[4]),
              "Route read-back reply: out1=1 out2=2 out3=3 out4=4 out5=5 out6=6 out7=7 out8=8"
              " device=82/01 link=1");
    EXPECT_EQ(rows[5], Row("TX", at("127.0.0.1"), "Route text: input=3 outputs=1,4,8"));

    // The hex column holds the bytes that went out.
    QAbstractItemModel* m = control<QTableView>(log, "traffic_table")->model();
    EXPECT_EQ(m->index(5, TrafficModel::kHex).data().toString(), "33 56 31 2C 34 2C 38 2E");
    EXPECT_EQ(m->index(5, TrafficModel::kLink).data().toString(), "UDP");
    EXPECT_FALSE(m->index(5, TrafficModel::kTime).data().toString().isEmpty());
}

// A verified take that the switcher refused shows as a line of its own after
// the read-back that found it.
TEST_F(TrafficLog, ARefusedVerifiedTakeIsALineOfItsOwn) {
    // Built by hand rather than through two_switchers(), because the fault has to be set on the
    // device itself before the panel talks to it.
    auto devices = sim::Hub::make_matrices(1, simulator.log());
    sim::Faults faults;
    faults.refused_outputs = sim::output_bit(4);
    devices[0]->set_faults(faults);
    sim::Hub& hub = simulator.add_hub(devices, kv::test::free_udp_port());
    std::string error;
    ASSERT_TRUE(simulator.start(&error)) << error;
    services.udp.device_port = hub.port();

    TrafficWindow* log = open_log_with_shortcut();
    ASSERT_NE(log, nullptr);
    scan();
    ASSERT_NE(page(), nullptr);
    // As the operator turns it on: the window menu opens, its item is chosen.
    QMenu* menu = window().window_menu();
    menu->popup(window().mapToGlobal(QPoint(0, 0)));
    window().health()->verify_action()->trigger();
    menu->hide();
    // Without verification no read-back follows a route, so the rows expected below would not
    // come; stop here if the switch did not take.
    ASSERT_TRUE(takes_verified(state, links.serial.port()));
    route_3_to_1_4_8();

    const auto rows = shown(log);
    ASSERT_GE(rows.size(), 4u);
    // Rows are counted from the end, so the check does not depend on how many the scan and the
    // page left before the take.
    const std::size_t n = rows.size();
    EXPECT_EQ(rows[n - 4], Row("TX", at("127.0.0.1"), "Route text: input=3 outputs=1,4,8"));
    EXPECT_EQ(rows[n - 3],
              Row("TX", at("127.0.0.1"), "Route read-back request: device=82/01 link=1"));
    // Output 1 moved to input 3 while the refused output 4 still reports its old input 4. The
    // comparison ends at out4, so the rest of the reply is left open.
    EXPECT_EQ(
        std::get<2>(rows[n - 2]).rfind("Route read-back reply: out1=3 out2=2 out3=3 out4=4", 0), 0u)
        << std::get<2>(rows[n - 2]);
    // This row is a verdict, not a datagram: its peer is the bare address without a port. Wanted 3
    // is the input that was routed, reported 4 is what the read-back gave.
    EXPECT_EQ(rows[n - 1], Row("RX", "127.0.0.1", "Take refused: output=4 wanted=3 reported=4"));
}

TEST_F(TrafficLog, FiltersPauseClearAndSaveWorkOnTheRows) {
    two_switchers();
    TrafficWindow* log = open_log_with_shortcut();
    ASSERT_NE(log, nullptr);
    scan();
    choose_entry(1);  // the second switcher's page reads its routes back
    // The scan leaves five rows: a request, two replies, and the first page's read-back request
    // and reply. Opening the second page adds two more.
    ASSERT_EQ(log->model().rowCount(), 7);

    auto* devices = control<QComboBox>(log, "device_filter");
    auto* commands = control<QComboBox>(log, "command_filter");
    pick(devices, QString::fromStdString(at("127.0.0.2")));
    auto rows = shown(log);
    ASSERT_EQ(rows.size(), 3u);  // its discovery reply, the read-back and its reply
    for (const Row& row : rows)
        EXPECT_EQ(std::get<1>(row), at("127.0.0.2"));
    // The two filters apply together: of the second switcher's three rows one is a read-back
    // reply.
    pick(commands, "Route read-back reply");
    rows = shown(log);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::get<0>(rows[0]), "RX");
    // Lifts the device filter alone; the command filter stays on, so the other switcher's reply
    // comes back and nothing else.
    pick(devices, "");
    EXPECT_EQ(shown(log).size(), 2u);  // both switchers' read-back replies
    pick(commands, "");
    EXPECT_EQ(shown(log).size(), 7u);

    // Paused: the list stands still; what comes meanwhile joins it on resume.
    auto* pause = control<QPushButton>(log, "pause_button");
    QTest::mouseClick(pause, Qt::LeftButton);
    EXPECT_TRUE(log->paused());
    route_3_to_1_4_8();
    EXPECT_EQ(shown(log).size(), 7u);
    // Pausing differs from closing: the route is still recorded, but held aside until the resume
    // below turns 7 rows into 8.
    EXPECT_EQ(log->held_rows(), 1);
    EXPECT_TRUE(control<QLabel>(log, "status_label")->text().contains("1 new held"));
    QTest::mouseClick(pause, Qt::LeftButton);
    EXPECT_FALSE(log->paused());
    ASSERT_EQ(shown(log).size(), 8u);
    EXPECT_EQ(shown(log).back(), Row("TX", at("127.0.0.2"), "Route text: input=3 outputs=1,4,8"));

    // Save writes the shown rows, one formatted line each.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("traffic.log");
    // Stands in for the file dialog, which would otherwise wait for a person.
    log->set_save_path_chooser([&](QWidget*) { return path; });
    pick(commands, "Route read-back request");
    QTest::mouseClick(control<QPushButton>(log, "save_button"), Qt::LeftButton);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = saved.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3);  // two lines and the empty rest after the last line end
    EXPECT_TRUE(lines[2].isEmpty());
    int matched = 0;
    // Walks the unfiltered rows and skips other commands, while matched steps through the file.
    // This checks the text of the saved lines and that they keep the order of the log.
    for (int row = 0; row < log->model().rowCount(); ++row) {
        const traffic::Line& line = log->model().line(row);
        if (line.decoded.command == "Route read-back request") {
            EXPECT_EQ(lines[matched].toStdString(), traffic::format_line(line));
            ++matched;
        }
    }
    EXPECT_EQ(matched, 2);
    EXPECT_TRUE(control<QLabel>(log, "status_label")->text().contains("Saved 2 lines"));

    // A cancelled dialog writes nothing; a place that cannot be written says so.
    saved.close();
    // The earlier save left this file behind; without removing it the check after the cancelled
    // dialog would find it and fail.
    QFile::remove(path);
    log->set_save_path_chooser([](QWidget*) { return QString(); });
    QTest::mouseClick(control<QPushButton>(log, "save_button"), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(path));
    log->set_save_path_chooser([&](QWidget*) { return dir.filePath("no/such/dir/traffic.log"); });
    QTest::mouseClick(control<QPushButton>(log, "save_button"), Qt::LeftButton);
    EXPECT_TRUE(control<QLabel>(log, "status_label")->text().contains("Could not save"));

    // Clear empties the list.
    QTest::mouseClick(control<QPushButton>(log, "clear_button"), Qt::LeftButton);
    // A command filter is still set from the save above, so an empty table alone would not prove
    // much; the model has to be empty too.
    EXPECT_EQ(log->model().rowCount(), 0);
    EXPECT_EQ(shown(log).size(), 0u);
}

TEST_F(TrafficLog, NothingIsRecordedWhileTheLogIsClosed) {
    two_switchers();
    TrafficWindow* log = open_log_with_shortcut();
    ASSERT_NE(log, nullptr);
    // Opened once and closed again, so the test covers a log that exists but is not recording, not
    // merely one that was never made.
    log->close();
    scan();
    ASSERT_NE(page(), nullptr);
    ASSERT_GE(simulator.log()->size(), 2u);  // the devices did hear the panel
    EXPECT_EQ(log->model().rowCount(), 0);

    window().show_traffic_log();
    // Opening again does not bring in what passed while it was closed; the single row after the
    // route is the first one recorded.
    EXPECT_EQ(log->model().rowCount(), 0);
    route_3_to_1_4_8();
    ASSERT_EQ(log->model().rowCount(), 1);
    EXPECT_EQ(log->model().line(0).decoded.command, "Route text");
}

TEST_F(TrafficLog, AReplyWithACorruptedByteIsMarkedInItsRow) {
    auto device = device_on_loopback({});
    TrafficWindow* log = open_log_with_shortcut();
    ASSERT_NE(log, nullptr);
    scan();
    ASSERT_NE(page(), nullptr);
    // Set after the scan, so the discovery and the first read-back pass unharmed and the corrupted
    // reply is the last row.
    device->set_faults(kv::test::flipped_byte(20));
    ASSERT_NE(choose_device(), nullptr);  // the page opens again and reads the routes back

    const auto rows = shown(log);
    ASSERT_FALSE(rows.empty());
    const int last = static_cast<int>(rows.size()) - 1;
    EXPECT_EQ(std::get<0>(rows[last]), "RX");
    EXPECT_TRUE(starts_with(std::get<2>(rows[last]), "Route read-back reply:"));
    // The row keeps its decoded meaning and gains the mark, so a damaged reply can still be
    // recognized for what it was.
    EXPECT_NE(std::get<2>(rows[last]).find("[bad checksum"), std::string::npos)
        << std::get<2>(rows[last]);
    QAbstractItemModel* m = control<QTableView>(log, "traffic_table")->model();
    // A valid background means the cell has a colour of its own. Row 0, from before the fault,
    // must have none, which shows that the colour marks the damage and is not the table's usual
    // look.
    EXPECT_TRUE(m->index(last, TrafficModel::kMeaning).data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(m->index(0, TrafficModel::kMeaning).data(Qt::BackgroundRole).isValid());
}

TEST_F(TrafficLog, OverThePtyTheSearchAndTheReadBackShowAsWholeFrames) {
    device_on_line(sim::MultiviewerDevice{});
    TrafficWindow* log = open_log_with_shortcut();
    ASSERT_NE(log, nullptr);
    scan();
    ASSERT_NE(window().page(), nullptr);

    // A serial line delivers bytes, not messages, and one frame may arrive in several reads.
    // Exactly four well-formed rows mean the pieces were joined; logged piece by piece they would
    // give more rows or malformed ones.
    std::vector<std::string> commands;
    for (int row = 0; row < log->model().rowCount(); ++row) {
        const traffic::Line& line = log->model().line(row);
        // The local line hides the fixture's member of the same name, hence this->.
        EXPECT_EQ(line.peer, this->line->slave_path());
        EXPECT_EQ(line.link, traffic::Link::Serial);
        EXPECT_FALSE(line.decoded.malformed()) << traffic::meaning_text(line.decoded);
        commands.push_back(line.decoded.command);
    }
    EXPECT_EQ(commands, (std::vector<std::string>{"Discovery request", "Discovery reply",
                                                  "Get all data request", "Get all data reply"}));
    EXPECT_EQ(control<QTableView>(log, "traffic_table")
                  ->model()
                  ->index(0, TrafficModel::kLink)
                  .data()
                  .toString(),
              "SERIAL");
}

TEST(TrafficLogMemory, OnlyTheNewestRowsAreKept) {
    QtDatagramSocketFactory qt_sockets;
    traffic::Tap tap;
    traffic::TappedSocketFactory sockets(qt_sockets, tap);
    // The last argument is the number of rows the log keeps.
    TrafficWindow log(tap, nullptr, 5);
    // Recording goes with the window being open, so it has to be shown before the first send.
    log.show();
    QUdpSocket peer;
    // Port 0 lets the system choose a free one, read back below with localPort(). The peer merely
    // gives the datagrams somewhere to go; nothing is read from it.
    ASSERT_TRUE(peer.bind(QHostAddress(QHostAddress::LocalHost), 0));
    auto socket = sockets.create();
    ASSERT_TRUE(socket->bind({kv::test::kLoopback, kv::test::free_udp_port()}, false));
    for (std::uint8_t i = 1; i <= 8; ++i) {
        const std::string text = std::to_string(i) + "All.";
        ASSERT_TRUE(socket->send_to(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                                    {kv::test::kLoopback, peer.localPort()}));
    }
    ASSERT_EQ(log.model().rowCount(), 5);
    for (int row = 0; row < 5; ++row) {
        // Eight commands went out and five rows remain, so inputs 1 to 3 were dropped: row 0 holds
        // input 4 and row 4 holds input 8.
        EXPECT_EQ(traffic::meaning_text(log.model().line(row).decoded),
                  "One to all text: input=" + std::to_string(row + 4));
    }
}

}  // namespace
}  // namespace kv::ui
