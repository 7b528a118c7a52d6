/*
 * Checks how raw traffic records become lines of a log. Records built from hex text go into a
 * LineMaker, which cuts serial bytes into frames and texts, holds an unfinished frame for the next
 * read, and leaves a datagram whole; format_line then turns a line into tab-separated text. The
 * maker keeps state between calls, so the order of take() and flush() matters, and each test
 * starts with a fresh one. The last test runs the same records through a Printer writing to a file
 * and through a LineMaker, and expects the same text from both.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "support/hex.h"
#include "traffic/traffic_lines.h"
#include "traffic/traffic_printer.h"

namespace kv::traffic {
namespace {

using test::from_hex;
using test::to_hex;

// 14:03:07.125 on the first of May 2024, in the machine's own time zone.
std::chrono::system_clock::time_point at_14_03_07_125() {
    std::tm local{};
    local.tm_year = 124;
    local.tm_mon = 4;
    local.tm_mday = 1;
    local.tm_hour = 14;
    local.tm_min = 3;
    local.tm_sec = 7;
    // A negative value lets mktime work out whether summer time applies on that day. A fixed 0
    // would shift the hour away from 14 in zones that have summer time in May.
    local.tm_isdst = -1;
    // std::tm has no field finer than a second, so the 125 ms are added after the conversion.
    return std::chrono::system_clock::from_time_t(std::mktime(&local)) +
           std::chrono::milliseconds(125);
}

Record record(Link link, Direction direction, std::string peer, const std::string& hex,
              std::chrono::system_clock::time_point time = at_14_03_07_125()) {
    return Record{time, link, direction, std::move(peer), from_hex(hex)};
}

const std::string kDiscovery = "A5 6C 14 00 81 FF 01 00 00 00 00 00 00 00 00 00 FF A5 03 AE";
const std::string kRouteRequestSerial =
    "A5 6C 14 00 82 01 00 00 00 00 00 00 00 00 00 00 52 FA 01 AE";
const std::string kRouteReplySerial =
    "A5 6C 1D 00 82 01 00 00 00 00 00 00 00 00 00 00 52 00 01 02 03 04 05 06 07 08 27 02 AE";

TEST(TrafficLineFormat, TimeLinkPeerDirectionHexAndMeaningSeparatedByTabs) {
    LineMaker maker;
    const auto lines =
        maker.take(record(Link::Udp, Direction::Sent, "255.255.255.255:7000", kDiscovery));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(format_line(lines[0]), "14:03:07.125\tUDP\t255.255.255.255:7000\tTX\t" + kDiscovery +
                                         "\tDiscovery request: device=81/FF link=1");

    // The same maker goes on to a serial text command, which has no frame around it and still gets
    // the same six columns.
    const auto serial =
        maker.take(record(Link::Serial, Direction::Received, "/dev/ttyUSB0", "33 41 6C 6C 2E"));
    ASSERT_EQ(serial.size(), 1u);
    EXPECT_EQ(format_line(serial[0]),
              "14:03:07.125\tSERIAL\t/dev/ttyUSB0\tRX\t33 41 6C 6C 2E\tOne to all text: input=3");
}

TEST(TrafficLineFormat, AMarkedFrameCarriesItsMarksInTheMeaning) {
    LineMaker maker;
    // The discovery frame with its last byte changed from AE to AF. It still comes out as a line,
    // and the fault shows as a mark within the meaning.
    const auto lines =
        maker.take(record(Link::Udp, Direction::Received, "10.0.0.5:7000",
                          "A5 6C 14 00 81 FF 01 00 00 00 00 00 00 00 00 00 FF A5 03 AF"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].decoded.malformed());
    EXPECT_NE(format_line(lines[0]).find("\t10.0.0.5:7000\tRX\t"), std::string::npos);
    EXPECT_NE(format_line(lines[0]).find("[bad end byte: AF]"), std::string::npos);
}

TEST(TrafficLineMaker, ADatagramIsOneLineWhateverItHolds) {
    LineMaker maker;
    const auto lines = maker.take(record(Link::Udp, Direction::Received, "127.0.0.1:7000",
                                         kRouteRequestSerial + " " + kRouteReplySerial));
    ASSERT_EQ(lines.size(), 1u);
    // The 20 bytes of the request and the 29 of the reply stay together. On UDP the datagram is
    // the unit, so the second frame is not split off but makes the length wrong, and nothing is
    // kept for a later record.
    EXPECT_EQ(lines[0].bytes.size(), 49u);
    EXPECT_TRUE(lines[0].decoded.marks & kWrongLength);
    EXPECT_FALSE(maker.holding());
}

TEST(TrafficLineMaker, EachFrameAndTextOfOneSerialReadIsALineOfItsOwn) {
    LineMaker maker;
    const auto lines =
        maker.take(record(Link::Serial, Direction::Received, "/dev/pts/3",
                          kRouteRequestSerial + " 33 41 6C 6C 2E " + kRouteReplySerial));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].decoded.command, "Route read-back request");
    EXPECT_EQ(lines[1].decoded.command, "One to all text");
    EXPECT_EQ(lines[2].decoded.command, "Route read-back reply");
    EXPECT_EQ(to_hex(lines[2].bytes), kRouteReplySerial);
    for (const Line& line : lines) {
        EXPECT_EQ(line.peer, "/dev/pts/3");
        EXPECT_EQ(line.direction, Direction::Received);
        EXPECT_FALSE(line.decoded.malformed()) << meaning_text(line.decoded);
    }
}

TEST(TrafficLineMaker, AFrameArrivingOverSeveralReadsIsOneLineStampedWithItsFirstPiece) {
    const auto whole = from_hex(kRouteReplySerial);
    const auto t0 = at_14_03_07_125();
    LineMaker maker;
    std::vector<Line> lines;
    // The 29 bytes go in as pieces of 10, 10 and 9, stamped t0, t0 + 50 ms and t0 + 100 ms. The
    // last piece would end at 30, so std::min stops it at 29.
    for (std::size_t at = 0, piece = 0; at < whole.size(); at += 10, ++piece) {
        Record r{
            t0 + std::chrono::milliseconds(50 * piece), Link::Serial, Direction::Received,
            "/dev/pts/3",
            Bytes(whole.begin() + static_cast<std::ptrdiff_t>(at),
                  whole.begin() + static_cast<std::ptrdiff_t>(std::min(at + 10, whole.size())))};
        for (Line& line : maker.take(r))
            lines.push_back(std::move(line));
        // at + 10 < 29 is true for 0 and 10 and false for 20: the maker must be holding after the
        // first two pieces and empty after the third.
        EXPECT_EQ(maker.holding(), at + 10 < whole.size());
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].bytes, whole);
    EXPECT_EQ(lines[0].time, t0);
    EXPECT_FALSE(lines[0].decoded.malformed());
}

TEST(TrafficLineMaker, APartFrameComesOutCutShortWhenThePanelWritesAgain) {
    LineMaker maker;
    // A byte takes three characters of the hex text, two digits and a space, so 3 * 12 cuts the
    // frame after 12 of its 29 bytes.
    EXPECT_TRUE(maker
                    .take(record(Link::Serial, Direction::Received, "/dev/pts/3",
                                 kRouteReplySerial.substr(0, 3 * 12)))
                    .empty());
    ASSERT_TRUE(maker.holding());
    const auto lines =
        maker.take(record(Link::Serial, Direction::Sent, "/dev/pts/3", kRouteRequestSerial));
    // A record in the other direction ends the wait for the rest. The held part comes out first
    // and the new frame second, which keeps the order of arrival.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].direction, Direction::Received);
    EXPECT_EQ(lines[0].bytes.size(), 12u);
    // Compared with == rather than &, so no other mark may come along with the cut.
    EXPECT_EQ(lines[0].decoded.marks, static_cast<unsigned>(kTruncated));
    EXPECT_EQ(lines[1].direction, Direction::Sent);
    EXPECT_EQ(lines[1].decoded.command, "Route read-back request");
    EXPECT_FALSE(maker.holding());
}

TEST(TrafficLineMaker, FlushGivesWhatIsHeldAndNothingTwice) {
    LineMaker maker;
    EXPECT_TRUE(
        maker.take(record(Link::Serial, Direction::Received, "/dev/pts/3", "A5 6C 1D")).empty());
    const auto lines = maker.flush();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(to_hex(lines[0].bytes), "A5 6C 1D");
    EXPECT_TRUE(lines[0].decoded.marks & kTruncated);
    // The first flush() hands the part over and forgets it, so a second one has nothing to give.
    EXPECT_TRUE(maker.flush().empty());
}

TEST(TrafficLineMaker, BytesFromAnotherPortDoNotJoinAHeldFrame) {
    LineMaker maker;
    EXPECT_TRUE(maker
                    .take(record(Link::Serial, Direction::Received, "/dev/pts/3",
                                 kRouteReplySerial.substr(0, 3 * 12)))
                    .empty());
    const auto lines =
        maker.take(record(Link::Serial, Direction::Received, "/dev/pts/4", kRouteReplySerial));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].peer, "/dev/pts/3");
    EXPECT_TRUE(lines[0].decoded.marks & kTruncated);
    EXPECT_EQ(lines[1].peer, "/dev/pts/4");
    EXPECT_FALSE(lines[1].decoded.malformed());
}

// Everything written to `file` so far, from its start.
std::string contents_of(std::FILE* file) {
    // The file is open for writing and reading, and C requires a flush or a repositioning between
    // a write and the read after it. rewind provides that as well as going back to the start.
    std::rewind(file);
    std::string text;
    char block[512];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
        text.append(block, got);
    }
    return text;
}

TEST(TrafficPrinter, PrintsOneFormattedLinePerFrameAndWhatIsHeldAtTheEnd) {
    // A binary file in the test's folder, not a memory stream: those are POSIX only,
    // and a text-mode file would turn each "\n" into "\r\n" on Windows.
    // A name of its own: other builds' tests may share the folder at the same time.
    const std::string path = testing::TempDir() + "traffic_printer_test-" +
                             std::to_string(std::random_device{}()) + ".txt";
    std::FILE* out = std::fopen(path.c_str(), "w+b");
    ASSERT_NE(out, nullptr);
    std::vector<Line> expected;
    {
        // The inner block ends the printer's life before the file is read. No later record pushes
        // the held part out, so the second line must have been written by the time the block
        // closes.
        Printer printer(out);
        const Record sent = record(Link::Udp, Direction::Sent, "127.0.0.1:7000", kDiscovery);
        const Record part = record(Link::Serial, Direction::Received, "/dev/pts/3",
                                   kRouteReplySerial.substr(0, 3 * 5));
        printer.record(sent);
        printer.record(part);
        LineMaker maker;
        expected = maker.take(sent);
        // The result can be dropped: five bytes are an unfinished frame, which the maker holds
        // until flush().
        maker.take(part);
        for (Line& line : maker.flush())
            expected.push_back(std::move(line));
    }  // the printer flushes as it goes
    const std::string printed = contents_of(out);
    // Closing and removing come before the assertions, because a failing ASSERT leaves the test at
    // once and the file would stay behind.
    std::fclose(out);
    std::remove(path.c_str());
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_EQ(printed, format_line(expected[0]) + "\n" + format_line(expected[1]) + "\n");
}

}  // namespace
}  // namespace kv::traffic
