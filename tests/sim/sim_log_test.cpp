/*
 * Checks the text the simulator writes about each request and the log that collects it.
 * describe_request turns a frame, a route text or junk into one readable phrase without needing a
 * device. Device::respond adds an entry with that phrase, the addressing and the outcome to a
 * CommandLog, which several devices can share through a shared_ptr. The log numbers the entries,
 * tells a listener and lets a thread wait for a given size, and the last test drives all of this
 * from four threads at once.
 */
#include <gtest/gtest.h>

#include <thread>

#include "sim/command_log.h"
#include "sim/describe.h"
#include "sim/device.h"
#include "sim_frames.h"

namespace kv::sim {
namespace {

using test::frame_of;

// The request is held by value and built while the table is set up. The expected string is
// compared whole, so a change in wording has to be made here too.
struct DescribeCase {
    const char* name;
    Request request;
    const char* expected;
};

class Describe : public testing::TestWithParam<DescribeCase> {};

TEST_P(Describe, DecodesTheRequest) {
    EXPECT_EQ(describe_request(GetParam().request), GetParam().expected);
}

// The rows cover the ways a value is written: windows and sources as plain numbers, colours and
// resolutions as code plus name, window 0 as "all windows", flags as on or off. A frame with too
// little data names the shortfall and does not decode bytes that are absent, and an unknown
// command still shows its code.
INSTANTIATE_TEST_SUITE_P(
    Table, Describe,
    testing::Values(
        DescribeCase{"Discovery", Request::frame(frame_of(0x81, 0xFF, 1, 0xFF)), "0xFF discovery"},
        DescribeCase{"ReadBack", Request::frame(frame_of(0x82, 1, 1, 0x52)),
                     "0x52 route read-back"},
        DescribeCase{"GetAll", Request::frame(frame_of(0xA1, 1, 0, 0x32)), "0x32 get all data"},
        DescribeCase{"Layout", Request::frame(frame_of(0xA1, 1, 0, 0x33, {8})),
                     "0x33 set layout: 8 windows"},
        DescribeCase{"Source", Request::frame(frame_of(0xA1, 1, 1, 0x34, {5, 3})),
                     "0x34 set window source: source 5, window 3"},
        DescribeCase{
            "Umd",
            Request::frame(frame_of(0xA1, 1, 1, 0x1E,
                                    {16, 1, 0, 1, 0, 1, 0, 1, 'C', 0, 'A', 0, 'M', 0, '1', 0})),
            "0x1E UMD text: window 16, \"CAM1\""},
        DescribeCase{"UmdOn", Request::frame(frame_of(0xA1, 1, 1, 0x36, {1})),
                     "0x36 UMD display: on"},
        DescribeCase{"Colour", Request::frame(frame_of(0xA1, 1, 1, 0x3B, {4, 2})),
                     "0x3B UMD text colour: window 4, colour 2 (Red)"},
        DescribeCase{"ColourAll", Request::frame(frame_of(0xA1, 1, 1, 0x3C, {0, 6})),
                     "0x3C UMD background colour: all windows, colour 6 (Yellow)"},
        DescribeCase{"Resolution", Request::frame(frame_of(0xA1, 1, 1, 0x19, {0, 6})),
                     "0x19 output resolution: code 6 (720p50)"},
        DescribeCase{"AudioSource", Request::frame(frame_of(0xA1, 1, 1, 0x39, {16})),
                     "0x39 audio source: channel 16"},
        DescribeCase{"Defaults", Request::frame(frame_of(0xA1, 1, 1, 0x38, {0})),
                     "0x38 restore defaults"},
        DescribeCase{"Lock", Request::frame(frame_of(0xA1, 1, 1, 0x50, {0})), "0x50 lock: off"},
        DescribeCase{"SetIp",
                     Request::frame(frame_of(0x82, 3, 1, 0x05,
                                             {192, 168, 1, 20, 255, 255, 0, 0, 192, 168, 1, 1})),
                     "0x05 set IP: address 192.168.1.20, mask 255.255.0.0, gateway 192.168.1.1"},
        DescribeCase{"ShortSource", Request::frame(frame_of(0xA1, 1, 1, 0x34, {5})),
                     "0x34 set window source: 1 data bytes, 2 needed"},
        DescribeCase{"Unknown", Request::frame(frame_of(0xA1, 1, 1, 0x77)), "0x77 unknown command"},
        DescribeCase{"Route", Request::text("3V1,4,8."),
                     "route text \"3V1,4,8.\": input 3 to outputs 1, 4, 8"},
        DescribeCase{"OneToAll", Request::text("3All."),
                     "route text \"3All.\": input 3 to all outputs"},
        DescribeCase{"OneToOne", Request::text("All#."), "route text \"All#.\": one to one"},
        DescribeCase{"Junk", Request::junk({1, 2, 3}), "junk (3 bytes)"}),
    [](const testing::TestParamInfo<DescribeCase>& info) { return std::string(info.param.name); });

TEST(CommandLog, LineHoldsHexDecodedTextHeaderAndOutcome) {
    auto log = std::make_shared<CommandLog>();
    MultiviewerDevice mv;
    mv.number = 2;
    Device device(mv, log);
    // Three outcomes in turn: a set command that is taken and has no reply, a frame for number 9
    // that unit 2 ignores, and a serial request with a zero address that is answered.
    device.respond(Request::frame(frame_of(0xA1, 2, 1, 0x34, {5, 3})), Link::network);
    device.respond(Request::frame(frame_of(0xA1, 9, 0, 0x33, {4})), Link::serial);
    device.respond(Request::frame(frame_of(0, 0, 0, 0x32)), Link::serial);
    const auto lines = log->lines();
    ASSERT_EQ(lines.size(), 3u);
    // The parts are sequence and link, device, raw bytes, decoded phrase and the frame's own
    // address. Nothing follows the address when a command is taken silently. In the bytes, 16 is
    // the length 22, and 07 02 is the sum 0x0207, low byte first.
    EXPECT_EQ(lines[0],
              "#1 udp MULTIVIEW 0xA1/2 | A5 6C 16 00 A1 02 01 00 00 00 00 00 00 00 00 00 34 05 03 "
              "07 02 AE | 0x34 set window source: source 5, window 3 | to 0xA1/0x02 link 1");
    EXPECT_NE(lines[1].find("#2 serial"), std::string::npos);
    EXPECT_NE(lines[1].find("0x33 set layout: 4 windows"), std::string::npos);
    // An ignored frame is still decoded in full, so a reader of the log can see what was meant for
    // the other device.
    EXPECT_NE(lines[1].find("ignored: addressed to another device"), std::string::npos);
    EXPECT_NE(lines[2].find("0x32 get all data | to 0x00/0x00 link 0 | reply 669 bytes"),
              std::string::npos);
}

TEST(CommandLog, DeviceNamesWithControlBytesStayOnOneLine) {
    auto log = std::make_shared<CommandLog>();
    MatrixDevice m;
    // Name bytes can have any value, so a line feed or a zero must be escaped before it reaches
    // the log; otherwise one entry would break into two lines or be cut short. The expected text
    // is A\x0AB\x00.
    m.name = {'A', '\n', 'B', 0x00};
    Device device(m, log);
    device.respond(Request::junk({0x0A}), Link::serial);
    const auto lines = log->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find('\n'), std::string::npos);
    EXPECT_NE(lines[0].find("A\\x0AB\\x00"), std::string::npos);
}

TEST(CommandLog, ManyThreadsAddAndAWaiterSeesThemAll) {
    auto log = std::make_shared<CommandLog>();
    // Atomic, because the count must stay right when entries are added from four threads.
    std::atomic<int> heard{0};
    log->set_listener([&](const LogEntry&) { ++heard; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&log] {
            // Each thread has its own device and shares just the log, so the log is the one object
            // that must cope with calls at the same time. Capturing log by reference is sound
            // because the threads are joined before it goes out of scope.
            Device device(MatrixDevice{}, log);
            for (int i = 0; i < 50; ++i) {
                device.respond(Request::text("All#."), Link::network);
            }
        });
    }
    // EXPECT and not ASSERT: leaving the test here would destroy threads that are still joinable,
    // and that calls std::terminate. The wait begins while the threads are adding, so it has to
    // wake for entries that arrive later; 4 times 50 makes 200.
    EXPECT_TRUE(log->wait_for_size(200, std::chrono::seconds(10)));
    // After the joins every respond call has returned, so the listener count below is final. The
    // size alone would not show that the last listener call is over.
    for (auto& t : threads)
        t.join();
    const auto entries = log->entries();
    ASSERT_EQ(entries.size(), 200u);
    // Sequence numbers start at 1 and follow the stored order without gaps or repeats, whichever
    // thread added the entry.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].sequence, i + 1);
    }
    EXPECT_EQ(heard.load(), 200);
    // No entry 201 is coming, so this must give up after its 10 ms and return false.
    EXPECT_FALSE(log->wait_for_size(201, std::chrono::milliseconds(10)));
    log->clear();
    EXPECT_EQ(log->size(), 0u);
}

}  // namespace
}  // namespace kv::sim
