/*
 * Drives a simulator through a pseudo terminal, as a program on a serial line would. The tests
 * attach a pty front end to a device and start the simulator before they open the slave with
 * SerialEnd and exchange bytes. The front end cuts the incoming stream into frames, texts and junk
 * for the device. Results are read from the line or from the simulator's log, and faults are set
 * on the device before the start.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>

#include <thread>

#include "sim/frame_rules.h"
#include "sim/simulator.h"
#include "sim_support.h"

namespace kv::sim {
namespace {

using test::frame_of;
using test::SerialEnd;
using namespace std::chrono_literals;

TEST(PtyFrontEnd, DiscoveryOverTheLineIsAnsweredWithLinkFlagZero) {
    Simulator sim;
    MultiviewerDevice mv;
    mv.number = 2;
    mv.name = {'M', 'V', '1', '6'};
    auto device = sim.add_multiviewer(mv);
    PtyFrontEnd& pty = sim.add_pty(device);
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    ASSERT_EQ(pty.slave_path().rfind("/dev/pts/", 0), 0u) << pty.slave_path();
    EXPECT_EQ(pty.where(), "pty: " + pty.slave_path());

    SerialEnd panel(pty.slave_path());
    ASSERT_TRUE(panel.valid());
    ASSERT_TRUE(panel.write_all(test::discovery_request(0)));
    const Bytes reply = panel.read_bytes(28, 2s);
    EXPECT_EQ(reply, build_discovery_reply(0xA1, 2, {'M', 'V', '1', '6'}, Link::serial));
    // at() throws if the reply came up short, where [] would read past its end.
    EXPECT_EQ(reply.at(6), 0);
}

TEST(PtyFrontEnd, TheLineIsRaw) {
    Simulator sim;
    PtyFrontEnd& pty = sim.add_pty(sim.add_matrix());
    ASSERT_TRUE(sim.start());
    SerialEnd panel(pty.slave_path());
    // O_NOCTTY keeps this second descriptor from making the line the controlling terminal of the
    // test.
    const int fd = open(pty.slave_path().c_str(), O_RDONLY | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios t{};
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    close(fd);
    EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG), 0u);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    // Frames hold arbitrary bytes: ICRNL would turn 0x0D into 0x0A, IXON would take 0x11 and 0x13
    // as flow control, and ISTRIP would cut 0xA5 down to 0x25.
    EXPECT_EQ(t.c_iflag & (ICRNL | IXON | ISTRIP), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
}

TEST(PtyFrontEnd, SerialSetCommandsWithZeroHeaderThenTheWholeReadBack) {
    Simulator sim;
    MultiviewerDevice mv;
    mv.number = 6;
    auto device = sim.add_multiviewer(mv);
    PtyFrontEnd& pty = sim.add_pty(device);
    ASSERT_TRUE(sim.start());
    SerialEnd panel(pty.slave_path());
    // The zero header is accepted although the device has number 6. The two set commands get no
    // answer, so the first bytes to come back belong to the read-back.
    ASSERT_TRUE(panel.write_all(frame_of(0, 0, 0, 0x33, {10})));
    ASSERT_TRUE(panel.write_all(frame_of(0, 0, 0, 0x50, {1})));
    ASSERT_TRUE(panel.write_all(frame_of(0, 0, 0, 0x32)));
    const Bytes reply = panel.read_bytes(669, 3s);
    ASSERT_EQ(reply.size(), 669u);
    // 669 is 0x029D, stored low byte first. Type and number in the reply are the device's own, not
    // the zeros of the request.
    EXPECT_EQ(reply[2], 0x9D);
    EXPECT_EQ(reply[3], 0x02);
    EXPECT_EQ(reply[4], 0xA1);
    EXPECT_EQ(reply[5], 6);
    EXPECT_EQ(reply[6], 0);
    EXPECT_EQ(reply[18], 10);
    EXPECT_EQ(reply[601], 1);
    EXPECT_FALSE(frame_fault(reply).has_value());
}

TEST(PtyFrontEnd, RequestWrittenInPiecesAndRoutingTextsAreTaken) {
    Simulator sim;
    auto device = sim.add_matrix();
    PtyFrontEnd& pty = sim.add_pty(device);
    ASSERT_TRUE(sim.start());
    SerialEnd panel(pty.slave_path());
    ASSERT_TRUE(panel.write_all(std::string("junk")));
    ASSERT_TRUE(panel.write_all(std::string("3V1,")));
    // This pause must stay shorter than the quiet time after which the front end drops an
    // unfinished request.
    std::this_thread::sleep_for(30ms);
    ASSERT_TRUE(panel.write_all(std::string("4,8.")));
    const Bytes readback = frame_of(0x82, 0x01, 0, 0x52);
    // The 20 byte frame goes out as 7, 7 and 6 bytes.
    for (std::size_t i = 0; i < readback.size(); i += 7) {
        ASSERT_TRUE(panel.write_all(
            Bytes(readback.begin() + i, readback.begin() + std::min(readback.size(), i + 7))));
        std::this_thread::sleep_for(20ms);
    }
    const Bytes reply = panel.read_bytes(29, 2s);
    ASSERT_EQ(reply.size(), 29u);
    // Output n starts on input n, and the text moved outputs 1, 4 and 8 to input 3.
    EXPECT_EQ(Bytes(reply.begin() + 18, reply.begin() + 26), (Bytes{3, 2, 3, 3, 5, 6, 7, 3}));
    const auto entries = sim.log()->entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].description, "junk (4 bytes)");
    EXPECT_EQ(entries[1].description, "route text \"3V1,4,8.\": input 3 to outputs 1, 4, 8");
    EXPECT_EQ(entries[1].link, Link::serial);
    EXPECT_EQ(entries[2].description, "0x52 route read-back");
}

TEST(PtyFrontEnd, AHalfRequestIsDroppedWhenTheLineGoesQuiet) {
    Simulator sim;
    auto device = sim.add_matrix();
    PtyFrontEnd& pty = sim.add_pty(device);
    ASSERT_TRUE(sim.start());
    SerialEnd panel(pty.slave_path());
    const Bytes readback = frame_of(0x82, 0x01, 0, 0x52);
    ASSERT_TRUE(panel.write_all(Bytes(readback.begin(), readback.begin() + 10)));
    // The entry shows that the half is gone. Writing the whole request earlier would let its first
    // bytes pass for the missing rest.
    ASSERT_TRUE(sim.log()->wait_for_size(1, 3s));
    EXPECT_EQ(sim.log()->entries()[0].description, "junk (10 bytes)");
    ASSERT_TRUE(panel.write_all(readback));
    EXPECT_EQ(panel.read_bytes(29, 2s).size(), 29u);
}

TEST(PtyFrontEnd, ReplyInPiecesArrivesInPieces) {
    Simulator sim;
    auto device = sim.add_matrix();
    Faults f;
    // The 29 bytes leave as 8, 8, 8 and 5, and the 150 ms gap lets one read see just the first
    // piece.
    f.chunk_size = 8;
    f.chunk_gap_ms = 150;
    device->set_faults(f);
    PtyFrontEnd& pty = sim.add_pty(device);
    ASSERT_TRUE(sim.start());
    SerialEnd panel(pty.slave_path());
    ASSERT_TRUE(panel.write_all(frame_of(0x82, 0x01, 0, 0x52)));
    const Bytes first = panel.read_some(64, 2s);
    EXPECT_EQ(first.size(), 8u);
    Bytes all = first;
    const Bytes rest = panel.read_bytes(21, 3s);
    all.insert(all.end(), rest.begin(), rest.end());
    EXPECT_EQ(all, build_route_reply(MatrixDevice{}, Link::serial));
}

TEST(PtyFrontEnd, JunkBytesComeBeforeTheReply) {
    Simulator sim;
    auto device = sim.add_matrix();
    Faults f;
    f.junk_count = 3;
    device->set_faults(f);
    PtyFrontEnd& pty = sim.add_pty(device);
    ASSERT_TRUE(sim.start());
    SerialEnd panel(pty.slave_path());
    ASSERT_TRUE(panel.write_all(frame_of(0x82, 0x01, 0, 0x52)));
    // Three junk blocks of 20 bytes come before the reply. The line marks no borders between them,
    // so the test cuts by count.
    const Bytes got = panel.read_bytes(60 + 29, 2s);
    ASSERT_EQ(got.size(), 89u);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 20), junk_datagram(0));
    EXPECT_EQ(Bytes(got.begin() + 60, got.end()), build_route_reply(MatrixDevice{}, Link::serial));
}

TEST(PtyFrontEnd, LinkPathPointsAtTheSlaveWhileRunning) {
    const std::string link = "/tmp/kv-sim-link-" + std::to_string(getpid());
    Simulator sim;
    PtyFrontEnd& pty = sim.add_pty(sim.add_matrix(), link);
    ASSERT_TRUE(sim.start());
    char target[256] = {};
    // readlink adds no terminating zero, so the zeroed buffer keeps one byte spare for it.
    ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), pty.slave_path());
    SerialEnd panel(link);
    ASSERT_TRUE(panel.write_all(test::discovery_request(0)));
    EXPECT_EQ(panel.read_bytes(30, 2s).size(), 30u);  // "MATRIX": 24 + 6
    sim.stop();
    struct stat st {};
    // lstat looks at the link itself, while stat would also fail on a leftover link whose target
    // is gone.
    EXPECT_NE(lstat(link.c_str(), &st), 0);
}

}  // namespace
}  // namespace kv::sim
