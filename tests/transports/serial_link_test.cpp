/*
 * Drives a SerialLink over a pseudo-terminal whose master end plays the device, and checks
 * opening, reading, writing, draining, closing and loss. The fixture holds the terminal pair, the
 * link and the trace lines, so a test can compare what the link returns with what is still in the
 * kernel and what was reported. Tests normally open the port before the device sends, because
 * opening discards waiting input. Closing the master end is how a loss is made; a call already
 * running, a later call or the Qt event loop then has to notice it.
 */
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>
#include <QCoreApplication>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "session/serial_link.h"
#include "support/pty_pair.h"
#include "support/trace.h"
#include "transports/qt_serial_port.h"

namespace kv {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Generous: the machine is small, shared and sometimes runs under sanitizers.
constexpr auto kPrompt = 2s;

Bytes text_bytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

Bytes pattern(std::size_t n, std::uint8_t seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The cast wraps at 256, and since 31 is odd no value repeats within 256 bytes, so lost or
        // shifted bytes show up. Seed 0xA5 gives 165, 196, 227, then 258 - 256 = 2.
        b[i] = static_cast<std::uint8_t>(seed + i * 31);
    }
    return b;
}

std::unique_ptr<SerialPort> qt_port() {
    // The factory is a temporary and gone on return; the port it made has to work without it.
    return QtSerialPortFactory().create();
}

class SerialLinkOnPty : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so tests can rely on a valid
        // pair.
        ASSERT_TRUE(pty.valid());
        // The view is copied into a string, since the text behind it need not outlive the call.
        set_trace_sink([this](std::string_view line) { traces.emplace_back(line); });
    }
    // The sink writes into traces, which is destroyed before link. Resetting it here keeps a trace
    // made while the link is torn down from reaching a dead vector.
    void TearDown() override { reset_trace_sink(); }

    void open_at(int baud = 115200) {
        ASSERT_TRUE(link.open_port(pty.slave_path(), baud));
        ASSERT_TRUE(link.is_open());
    }

    // Device sends; returns once the bytes sit in the kernel on our side, so a
    // result cannot hinge on how fast the kernel moves them.
    void device_sends(const Bytes& b) {
        // Bytes may already be waiting, so the target is a sum: with 10 pending and 20 sent it
        // waits for 30. This holds only while nothing reads the line.
        const std::size_t before = pty.line_input_pending();
        ASSERT_TRUE(pty.write_master(b));
        ASSERT_TRUE(pty.wait_line_input(before + b.size()));
    }

    Bytes read_exactly_what_came(std::size_t max) {
        Bytes got(max);
        const long long n = link.read_bytes(got.data(), got.size());
        EXPECT_GE(n, 0);
        // A negative result is recorded as a failure above and then treated as 0, so the resize
        // cannot turn it into a huge size.
        got.resize(static_cast<std::size_t>(std::max(n, 0LL)));
        return got;
    }

    std::size_t lost_lines() const {
        std::size_t n = 0;
        for (const std::string& line : traces) {
            // rfind with position 0 can match only at the start of the line, which makes it a
            // prefix test.
            n += line.rfind("serial port lost: ", 0) == 0 ? 1 : 0;
        }
        return n;
    }

    // Members are destroyed in reverse order, so the link goes while the terminal it opened still
    // exists.
    test::PtyPair pty;
    SerialLink link{qt_port()};
    std::vector<std::string> traces;
};

struct BaudRow {
    int baud;
    // The termios code for the rate, which is what cfgetospeed returns; on Linux B9600 is not the
    // number 9600.
    speed_t speed;
    friend std::ostream& operator<<(std::ostream& os, const BaudRow& row) { return os << row.baud; }
};

class SerialLinkBaud : public SerialLinkOnPty, public testing::WithParamInterface<BaudRow> {};

TEST_P(SerialLinkBaud, OpensWith8N1AtTheRate) {
    const BaudRow row = GetParam();
    open_at(row.baud);
    const auto line = pty.line_settings();
    ASSERT_TRUE(line.has_value());
    // CSIZE covers several bits, so the masked value is compared with CS8 instead of being tested
    // for non-zero.
    EXPECT_EQ(line->c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(line->c_cflag & PARENB, 0u);
    EXPECT_EQ(line->c_cflag & CSTOPB, 0u);
    EXPECT_EQ(line->c_iflag & INPCK, 0u);
    EXPECT_EQ(cfgetospeed(&*line), row.speed);
    EXPECT_EQ(cfgetispeed(&*line), row.speed);
    // Flow control must be off in hardware and in software. With IXON set, a binary byte equal to
    // the stop character would halt output.
    EXPECT_EQ(line->c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(line->c_iflag & (IXON | IXOFF), 0u);
}

INSTANTIATE_TEST_SUITE_P(Rates, SerialLinkBaud,
                         testing::Values(BaudRow{9600, B9600}, BaudRow{19200, B19200},
                                         BaudRow{38400, B38400}, BaudRow{57600, B57600},
                                         BaudRow{115200, B115200}),
                         [](const testing::TestParamInfo<BaudRow>& info) {
                             return std::to_string(info.param.baud);
                         });

// Rates outside the list go to QSerialPort as they are: what it takes opens, what
// it refuses fails cleanly and leaves the port closed.
TEST_F(SerialLinkOnPty, UnlistedRatesOpenOrFailCleanly) {
    EXPECT_FALSE(link.open_port(pty.slave_path(), 0));
    EXPECT_FALSE(link.is_open());
    EXPECT_FALSE(link.open_port(pty.slave_path(), -9600));
    EXPECT_FALSE(link.is_open());
    // The same link is used after two refusals, so a failed open must leave it fit for another
    // try.
    ASSERT_TRUE(link.open_port(pty.slave_path(), 12345));
    const Bytes hello = text_bytes("hello");
    EXPECT_EQ(link.write_bytes(hello.data(), hello.size()), 5);
    EXPECT_EQ(pty.read_master(5, kPrompt), hello);
}

TEST_F(SerialLinkOnPty, WritesArriveAtTheDevice) {
    open_at();
    const Bytes request = pattern(20, 0xA5);
    EXPECT_EQ(link.write_bytes(request.data(), request.size()), 20);
    EXPECT_EQ(pty.read_master(20, kPrompt), request);

    const Bytes route = text_bytes("3V1,4,8.");
    // The result of send_serial is not looked at here; the bytes seen at the device are the proof.
    send_serial(link, route.data(), route.size());
    EXPECT_EQ(pty.read_master(route.size(), kPrompt), route);
}

TEST_F(SerialLinkOnPty, BytesFromTheDeviceAreCountedThenRead) {
    open_at();
    const Bytes reply = pattern(300, 7);
    device_sends(reply);
    // One call is enough: the count must not stay at 0 until something else pumps.
    EXPECT_EQ(link.bytes_waiting(), 300);
    Bytes got(300);
    // A read smaller than what waits must leave the rest counted: 300 - 256 = 44.
    EXPECT_EQ(link.read_bytes(got.data(), 256), 256);
    EXPECT_EQ(link.bytes_waiting(), 44);
    EXPECT_EQ(link.read_bytes(got.data() + 256, 44), 44);
    EXPECT_EQ(got, reply);
    EXPECT_EQ(link.bytes_waiting(), 0);
}

TEST_F(SerialLinkOnPty, ShortReadReturnsWhatCameAfterTheGapBetweenBytes) {
    open_at();
    device_sends(pattern(10, 1));
    const auto start = Clock::now();
    // Asks for 64 but only 10 come, so the gap timeout ends the read, not a full buffer. The lower
    // limit of 90 ms sits just under the 100 ms gap.
    EXPECT_EQ(read_exactly_what_came(64), pattern(10, 1));
    const auto took = Clock::now() - start;
    // It waited for more (the gap between bytes) but not for ever.
    EXPECT_GE(took, 90ms);
    EXPECT_LT(took, kPrompt);
}

TEST_F(SerialLinkOnPty, ReadWithNothingComingGivesNothingAfterTheTotalTimeout) {
    open_at();
    Bytes got(16);
    const auto start = Clock::now();
    // With no first byte it is the total timeout that ends the read. Running out of time is not a
    // loss, so the port stays open.
    EXPECT_EQ(link.read_bytes(got.data(), got.size()), 0);
    const auto took = Clock::now() - start;
    EXPECT_GE(took, 450ms);
    EXPECT_LT(took, kPrompt + 500ms);
    EXPECT_TRUE(link.is_open());
}

// Bytes that trickle in with gaps shorter than the gap timeout make one read.
TEST_F(SerialLinkOnPty, ReadCollectsBytesThatArriveWhileItWaits) {
    open_at();
    const Bytes reply = pattern(30, 3);
    // Three pieces of 10 bytes, 20 ms apart, stay well within the 100 ms gap. The reader must
    // return all 30, not the first piece.
    std::thread device([&] {
        for (std::size_t at = 0; at < reply.size(); at += 10) {
            std::this_thread::sleep_for(20ms);
            pty.write_master(std::span(reply).subspan(at, 10));
        }
    });
    Bytes got(30);
    const long long n = link.read_bytes(got.data(), got.size());
    device.join();
    EXPECT_EQ(n, 30);
    EXPECT_EQ(got, reply);
}

TEST_F(SerialLinkOnPty, DrainDiscardsEverythingIncludingBytesStillInTheKernel) {
    open_at();
    device_sends(pattern(700, 9));  // more than one chunk, none collected by Qt yet
    // Confirms the starting point: everything is still in the kernel, so a drain that cleared only
    // Qt's own buffer would fail below.
    ASSERT_EQ(pty.line_input_pending(), 700u);
    link.drain_port();
    EXPECT_EQ(pty.line_input_pending(), 0u);
    EXPECT_EQ(link.bytes_waiting(), 0);
    EXPECT_TRUE(link.is_open());
}

TEST_F(SerialLinkOnPty, DrainWithNothingWaitingDoesNothing) {
    open_at();
    const auto start = Clock::now();
    link.drain_port();
    EXPECT_LT(Clock::now() - start, kPrompt);
    EXPECT_TRUE(link.is_open());
    // Draining concerns input only; nothing may have been sent to the device.
    EXPECT_TRUE(pty.read_master(1, 50ms).empty());
    // And the line still works both ways.
    device_sends(text_bytes("ok"));
    EXPECT_EQ(read_exactly_what_came(2), text_bytes("ok"));
}

// The device answers the first request only after the collector gave up; the
// drain before the second request keeps that late answer from passing for the
// second one.
TEST_F(SerialLinkOnPty, LateReplyIsNotTakenForTheNextOne) {
    open_at();
    const Bytes request1 = pattern(20, 0x10);
    const Bytes request2 = pattern(20, 0x20);
    const Bytes late = text_bytes("late reply to the first request");
    const Bytes reply2 = text_bytes("reply to the second");

    link.write_bytes(request1.data(), request1.size());
    ASSERT_EQ(pty.read_master(20, kPrompt), request1);
    Bytes nothing(8);
    // Plays the collector giving up: the read runs into its timeout before the device has
    // answered.
    ASSERT_EQ(link.read_bytes(nothing.data(), nothing.size()), 0);
    device_sends(late);

    // The drain has to come before the second request goes out; done afterwards, it could throw
    // away the real answer.
    link.drain_port();
    link.write_bytes(request2.data(), request2.size());
    ASSERT_EQ(pty.read_master(20, kPrompt), request2);
    device_sends(reply2);

    // Asks for more than the reply holds, so leftovers of the late one would appear in front of it
    // and break the comparison.
    EXPECT_EQ(read_exactly_what_came(64), reply2);
}

TEST_F(SerialLinkOnPty, OpeningDiscardsWhatTheDeviceSentBefore) {
    device_sends(text_bytes("stale bytes from before"));
    open_at();
    EXPECT_EQ(link.bytes_waiting(), 0);
    EXPECT_EQ(pty.line_input_pending(), 0u);
}

TEST_F(SerialLinkOnPty, ClosingTwiceIsHarmlessAndAClosedPortDoesNothing) {
    open_at();
    link.close_port(500);
    EXPECT_FALSE(link.is_open());
    link.close_port(500);
    EXPECT_FALSE(link.is_open());

    const Bytes request = pattern(20, 1);
    EXPECT_EQ(link.write_bytes(request.data(), request.size()), 0);
    send_serial(link, request.data(), request.size());
    EXPECT_TRUE(pty.read_master(1, 100ms).empty());

    device_sends(text_bytes("unread"));
    // -1 tells a closed port from an open one with nothing waiting, which gives 0.
    EXPECT_EQ(link.bytes_waiting(), -1);
    Bytes got(8, 0xEE);
    EXPECT_EQ(link.read_bytes(got.data(), got.size()), 0);
    // The 0xEE fill shows that a read on a closed port leaves the caller's buffer alone.
    EXPECT_EQ(got, Bytes(8, 0xEE));
    link.drain_port();
    EXPECT_EQ(pty.line_input_pending(), 6u);  // nobody touched the line
}

TEST_F(SerialLinkOnPty, AZeroCountDoesNothing) {
    open_at();
    const Bytes b = pattern(4, 1);
    EXPECT_EQ(link.write_bytes(b.data(), 0), 0);
    EXPECT_TRUE(pty.read_master(1, 100ms).empty());
    Bytes got(4);
    EXPECT_EQ(link.read_bytes(got.data(), 0), 0);
}

TEST_F(SerialLinkOnPty, ClosingReleasesThePortForOthers) {
    open_at();
    link.close_port(500);
    // A port that was still held would refuse this second link, as
    // APortWeAlreadyHoldCannotBeOpenedTwice shows.
    SerialLink other{qt_port()};
    EXPECT_TRUE(other.open_port(pty.slave_path(), 9600));
}

TEST(SerialLink, NamesThatAreNoDeviceFailToOpen) {
    SerialLink link{qt_port()};
    // An empty name, a missing path, a name in another system's style, and a directory that does
    // exist but is no serial device.
    for (const std::string& name : {std::string(), std::string("/nonexistent-kv-dir/ttyUSB0"),
                                    std::string("COM3"), std::string("/tmp")}) {
        EXPECT_FALSE(link.open_port(name, 9600)) << name;
        EXPECT_FALSE(link.is_open()) << name;
    }
}

TEST(SerialLink, WithoutAPortNothingOpens) {
    // Built without a port object, so each call has to cope with having none; the last two pass
    // simply by returning.
    SerialLink link;
    EXPECT_FALSE(link.open_port("/dev/null", 9600));
    EXPECT_FALSE(link.is_open());
    EXPECT_EQ(link.bytes_waiting(), -1);
    link.drain_port();
    link.close_port(500);
}

// /dev/serial/by-id links run to 80 characters and more; no length limit applies.
TEST_F(SerialLinkOnPty, LongPathToTheDeviceOpens) {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char dir_template[] = "/tmp/kv-serial-XXXXXX";
    ASSERT_NE(::mkdtemp(dir_template), nullptr);
    const std::filesystem::path dir(dir_template);
    std::string name = "usb-KORVELIN_Matrix_Serial_Adapter_0123456789-if00-port0";
    std::filesystem::path link_path = dir / name;
    // Pads the file name until the whole path, directory included, reaches 80 characters.
    while (link_path.string().size() < 80) {
        name += "x";
        link_path = dir / name;
    }
    ASSERT_GE(link_path.string().size(), 80u);
    std::filesystem::create_symlink(pty.slave_path(), link_path);

    const bool opened = link.open_port(link_path.string(), 115200);
    const Bytes b = text_bytes("long");
    // Stays at -1 if opening failed. The results are collected first so that the link is closed
    // and the directory removed before they are judged.
    const long long written = opened ? link.write_bytes(b.data(), b.size()) : -1;
    const Bytes at_device = pty.read_master(4, kPrompt);
    link.close_port(500);
    std::filesystem::remove_all(dir);

    EXPECT_TRUE(opened);
    EXPECT_EQ(written, 4);
    EXPECT_EQ(at_device, b);
}

TEST_F(SerialLinkOnPty, APortWeAlreadyHoldCannotBeOpenedTwice) {
    open_at();
    SerialLink second{qt_port()};
    EXPECT_FALSE(second.open_port(pty.slave_path(), 115200));
    EXPECT_FALSE(second.is_open());
    // The first holder is unaffected.
    const Bytes b = text_bytes("still mine");
    // The refused attempt must not have disturbed the open port, which may share its settings and
    // lock with the second one.
    EXPECT_EQ(link.write_bytes(b.data(), b.size()), static_cast<long long>(b.size()));
    EXPECT_EQ(pty.read_master(b.size(), kPrompt), b);
}

TEST_F(SerialLinkOnPty, OpeningAnotherPortClosesTheFirst) {
    open_at();
    test::PtyPair other;
    ASSERT_TRUE(other.valid());
    ASSERT_TRUE(link.open_port(other.slave_path(), 9600));
    const Bytes b = text_bytes("to the other");
    link.write_bytes(b.data(), b.size());
    EXPECT_EQ(other.read_master(b.size(), kPrompt), b);
    EXPECT_TRUE(pty.read_master(1, 50ms).empty());

    // A fresh link can take the first terminal, which shows that it was really released and not
    // just forgotten.
    SerialLink again{qt_port()};
    EXPECT_TRUE(again.open_port(pty.slave_path(), 9600));
}

enum class Call { BytesWaiting, Read, Write, Drain, Send };

struct LostRow {
    const char* name;
    Call call;
    friend std::ostream& operator<<(std::ostream& os, const LostRow& row) { return os << row.name; }
};

class SerialLinkLost : public SerialLinkOnPty, public testing::WithParamInterface<LostRow> {};

// The adapter vanishes while open: whichever call notices it returns promptly,
// closes the port with one trace line, tells the handler once, and every later
// call is a quiet no-op.
TEST_P(SerialLinkLost, CallNoticesTheLossAndClosesThePort) {
    int lost_calls = 0;
    // Set before opening, so the handler is there for whatever notices the loss first.
    link.set_lost_handler([&] { ++lost_calls; });
    open_at();
    pty.close_master();

    Bytes buffer(32, 0);
    const Bytes request = pattern(20, 2);
    const auto start = Clock::now();
    long long result = 0;
    // Exactly one kind of call is made after the hang-up, so each row shows that this call alone
    // can detect it. Drain and Send have no result to compare; for them the checks after the
    // switch decide.
    switch (GetParam().call) {
        case Call::BytesWaiting:
            result = link.bytes_waiting();
            EXPECT_EQ(result, -1);
            break;
        case Call::Read:
            result = link.read_bytes(buffer.data(), buffer.size());
            EXPECT_EQ(result, 0);
            break;
        case Call::Write:
            result = link.write_bytes(request.data(), request.size());
            EXPECT_EQ(result, 0);
            break;
        case Call::Drain:
            link.drain_port();
            break;
        case Call::Send:
            send_serial(link, request.data(), request.size());
            break;
    }
    EXPECT_LT(Clock::now() - start, kPrompt);

    EXPECT_FALSE(link.is_open());
    EXPECT_EQ(lost_calls, 1);
    ASSERT_EQ(lost_lines(), 1u);

    // Later calls find the port closed: quick, quiet, harmless.
    const auto later = Clock::now();
    // Closing is included on purpose: neither it nor the other calls may report the same loss a
    // second time.
    EXPECT_EQ(link.bytes_waiting(), -1);
    EXPECT_EQ(link.read_bytes(buffer.data(), buffer.size()), 0);
    EXPECT_EQ(link.write_bytes(request.data(), request.size()), 0);
    link.drain_port();
    link.close_port(500);
    link.close_port(500);
    EXPECT_LT(Clock::now() - later, kPrompt);
    EXPECT_EQ(lost_lines(), 1u);
    EXPECT_EQ(lost_calls, 1);
}

INSTANTIATE_TEST_SUITE_P(Calls, SerialLinkLost,
                         testing::Values(LostRow{"BytesWaiting", Call::BytesWaiting},
                                         LostRow{"Read", Call::Read}, LostRow{"Write", Call::Write},
                                         LostRow{"Drain", Call::Drain},
                                         LostRow{"Send", Call::Send}),
                         [](const testing::TestParamInfo<LostRow>& info) {
                             return info.param.name;
                         });

// A read already waiting when the device goes ends early instead of waiting out
// its timeout, and keeps what came before.
TEST_F(SerialLinkOnPty, LossDuringAReadKeepsWhatCame) {
    open_at();
    std::thread device([&] {
        pty.write_master(text_bytes("partial"));
        std::this_thread::sleep_for(30ms);
        pty.close_master();
    });
    Bytes got(64);
    const long long n = link.read_bytes(got.data(), got.size());
    device.join();
    // Whether the bytes beat the hang-up is up to the kernel; never more than came.
    const Bytes sent = text_bytes("partial");
    // These are ASSERTs because n is used as an iterator offset next; a value outside 0 to 7 would
    // run past the sent text.
    ASSERT_GE(n, 0);
    ASSERT_LE(n, 7);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + n), Bytes(sent.begin(), sent.begin() + n));
    // The 100 ms gap might end the read first; the next call then notices.
    link.bytes_waiting();
    EXPECT_FALSE(link.is_open());
    EXPECT_EQ(lost_lines(), 1u);
}

TEST_F(SerialLinkOnPty, ReopeningAfterALossWorks) {
    open_at();
    pty.close_master();
    EXPECT_EQ(link.bytes_waiting(), -1);
    ASSERT_FALSE(link.is_open());

    test::PtyPair fresh;
    ASSERT_TRUE(fresh.valid());
    // No close_port comes in between: a loss must leave the link ready to open again by itself.
    ASSERT_TRUE(link.open_port(fresh.slave_path(), 115200));
    const Bytes b = text_bytes("back");
    EXPECT_EQ(link.write_bytes(b.data(), b.size()), 4);
    EXPECT_EQ(fresh.read_master(4, kPrompt), b);
}

TEST_F(SerialLinkOnPty, ClosingThePortIsNotALoss) {
    int lost_calls = 0;
    link.set_lost_handler([&] { ++lost_calls; });
    open_at();
    link.close_port(500);
    EXPECT_FALSE(link.is_open());
    // Handler and trace line are kept for a device that went away; a close that was asked for must
    // trigger neither.
    EXPECT_EQ(lost_calls, 0);
    EXPECT_EQ(lost_lines(), 0u);
    EXPECT_FALSE(link.was_lost());
}

// The link keeps the name of a port that was lost, and says it was lost (not
// closed), for as long as it cannot be opened again; opening or closing any
// port ends that.
TEST_F(SerialLinkOnPty, ALostPortIsRememberedUntilItOpensAgain) {
    EXPECT_FALSE(link.reopen()) << "nothing was opened yet";
    open_at(57600);
    EXPECT_EQ(link.port_name(), pty.slave_path());
    EXPECT_EQ(link.baud(), 57600);
    EXPECT_FALSE(link.was_lost());
    pty.close_master();
    EXPECT_EQ(link.bytes_waiting(), -1);
    EXPECT_TRUE(link.was_lost());

    // A failed reopen changes nothing: the port still counts as lost and keeps its name, so it can
    // be tried again.
    EXPECT_FALSE(link.reopen()) << "the line is gone";
    EXPECT_TRUE(link.was_lost());
    EXPECT_EQ(link.port_name(), pty.slave_path());

    // The port is closed already, yet this call still matters, since it clears the lost state.
    link.close_port(500);
    EXPECT_FALSE(link.was_lost()) << "the operator closed it";

    test::PtyPair fresh;
    ASSERT_TRUE(fresh.valid());
    ASSERT_TRUE(link.open_port(fresh.slave_path(), 9600));
    EXPECT_EQ(link.port_name(), fresh.slave_path());
    fresh.close_master();
    EXPECT_EQ(link.bytes_waiting(), -1);
    ASSERT_TRUE(link.was_lost());
    // Even a failed open of another port ends the lost state, but the remembered name changes only
    // when an open succeeds.
    EXPECT_FALSE(link.open_port("/dev/kv-no-such-port", 9600));
    EXPECT_FALSE(link.was_lost()) << "another port was chosen";
    EXPECT_EQ(link.port_name(), fresh.slave_path()) << "the last port that opened";
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// An idle panel runs its event loop; the port must notice the device going
// without any call of ours, close itself and tell the link once.
TEST_F(SerialLinkOnPty, AnIdleEventLoopNoticesTheLoss) {
    open_at();
    int lost = 0;
    link.set_lost_handler([&] { ++lost; });
    pty.close_master();
    const auto until = Clock::now() + kPrompt;
    while (lost == 0 && Clock::now() < until) {
        // The handler runs inside this call and ends the loop by raising lost. The deadline stops
        // the loop if the loss is never noticed.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(link.is_open());
    EXPECT_EQ(lost_lines(), 1u);
    // A call made after the event loop has handled the loss sees a closed port and must not run
    // the handler again.
    EXPECT_EQ(link.bytes_waiting(), -1);
    EXPECT_EQ(lost, 1);
}

}  // namespace
}  // namespace kv
