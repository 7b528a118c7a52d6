/*
 * Feeds byte streams to StreamSplitter whole, in pieces or byte by byte, and checks which frames,
 * texts and junk runs come out and in what order. The tests build their input with frame_of, text
 * and concat, and compare what feed or flush returns, mostly as strings made by summary. A
 * splitter keeps an unfinished start between calls, so the order of feeds matters and pending
 * tells how many bytes are still held.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "sim/stream_splitter.h"
#include "sim_frames.h"
#include "support/hex.h"

namespace kv::sim {
namespace {

using kv::test::to_hex;
using test::frame_of;

// Braced parts at the calls become byte lists, so loose bytes and built frames can be mixed in one
// stream.
Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes text(const char* t) {
    return Bytes(t, t + std::strlen(t));
}

// "F:<hex>" frame, "T:<text>" text, "J:<hex>" junk: one string per request.
std::vector<std::string> summary(const std::vector<Request>& requests) {
    std::vector<std::string> out;
    for (const Request& r : requests) {
        // The prefix carries the kind and the input order is kept, so one vector comparison checks
        // kind, bytes, order and count.
        switch (r.kind) {
            case RequestKind::frame:
                out.push_back("F:" + to_hex(r.bytes));
                break;
            case RequestKind::text:
                out.push_back("T:" + std::string(r.bytes.begin(), r.bytes.end()));
                break;
            case RequestKind::junk:
                out.push_back("J:" + to_hex(r.bytes));
                break;
        }
    }
    return out;
}

TEST(StreamSplitter, FrameInPiecesComesOutOnceWhole) {
    const Bytes f = frame_of(0xA1, 0, 0, 0x34, {5, 3});
    StreamSplitter s;
    std::vector<Request> got;
    for (std::size_t i = 0; i < f.size(); i += 5) {
        // Looks at the result of the previous feed; the last one is compared whole after the loop.
        EXPECT_TRUE(got.empty()) << "nothing before the last piece";
        // The minimum shortens the last piece, so a size that is no multiple of five is not read
        // past its end.
        got = s.feed(f.data() + i, std::min<std::size_t>(5, f.size() - i));
    }
    EXPECT_EQ(summary(got), std::vector<std::string>{"F:" + to_hex(f)});
    EXPECT_EQ(s.pending(), 0u);
}

TEST(StreamSplitter, ByteByByteTextAndFrame) {
    const Bytes stream = concat({text("3V1,4,8."), frame_of(0x82, 1, 0, 0x52)});
    StreamSplitter s;
    std::vector<Request> got;
    for (std::uint8_t b : stream) {
        for (Request& r : s.feed(&b, 1))
            got.push_back(std::move(r));
    }
    EXPECT_EQ(summary(got),
              (std::vector<std::string>{"T:3V1,4,8.", "F:" + to_hex(frame_of(0x82, 1, 0, 0x52))}));
}

TEST(StreamSplitter, TwoRequestsInOneChunk) {
    const Bytes a = frame_of(0xA1, 0, 0, 0x33, {8});
    const Bytes b = frame_of(0xA1, 0, 0, 0x32);
    StreamSplitter s;
    EXPECT_EQ(summary(s.feed(concat({a, b}))),
              (std::vector<std::string>{"F:" + to_hex(a), "F:" + to_hex(b)}));
    // The '.' closes a text and the next one may start right behind it, with no separator between.
    EXPECT_EQ(summary(s.feed(text("3All.All#."))),
              (std::vector<std::string>{"T:3All.", "T:All#."}));
}

TEST(StreamSplitter, JunkBeforeARequestIsSkippedAndReported) {
    const Bytes f = frame_of(0x81, 0xFF, 0, 0xFF);
    StreamSplitter s;
    // Noise, a false frame head (A5 6C with an absurd length), a lone A5 and a
    // broken head whose end byte is wrong.
    Bytes broken = frame_of(0x82, 1, 0, 0x52);
    broken.back() = 0x00;
    const Bytes junk = concat({{0x00, 0xFF, 0x13}, {0xA5, 0x6C, 0x01, 0x00}, {0xA5, 0x11}, broken});
    const auto got = s.feed(concat({junk, f}));
    // Four runs of junk in one feed must merge into a single request. The test stops here on
    // another count, since got[1] is read below.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].kind, RequestKind::junk);
    EXPECT_EQ(to_hex(got[0].bytes), to_hex(junk));
    EXPECT_EQ(summary({got[1]}), std::vector<std::string>{"F:" + to_hex(f)});
}

TEST(StreamSplitter, TextStartsOnlyAtADigitOrA) {
    StreamSplitter s;
    EXPECT_EQ(summary(s.feed(text("xyz3V2."))), (std::vector<std::string>{"J:78 79 7A", "T:3V2."}));
}

TEST(StreamSplitter, AnUnfinishedTextBrokenByAFrameIsJunk) {
    const Bytes f = frame_of(0xA1, 0, 0, 0x32);
    StreamSplitter s;
    EXPECT_TRUE(s.feed(text("3V1,4")).empty());
    // "3V1,4" has no closing '.', so its five characters stay held.
    EXPECT_EQ(s.pending(), 5u);
    EXPECT_EQ(summary(s.feed(f)), (std::vector<std::string>{"J:33 56 31 2C 34", "F:" + to_hex(f)}));
}

TEST(StreamSplitter, FlushGivesUpAFalseStartButKeepsWhatFollowsIt) {
    // A head declaring 200 bytes would hold everything behind it back.
    const Bytes f = frame_of(0xA1, 0, 0, 0x32);
    StreamSplitter s;
    // C8 00 is the length 200, low byte first; far fewer bytes follow, so feed has to return
    // nothing.
    EXPECT_TRUE(s.feed(concat({{0xA5, 0x6C, 0xC8, 0x00}, f})).empty());
    const auto got = s.flush();
    EXPECT_EQ(summary(got), (std::vector<std::string>{"J:A5 6C C8 00", "F:" + to_hex(f)}));
    EXPECT_EQ(s.pending(), 0u);
}

TEST(StreamSplitter, ALongPrintableRunIsNotWaitedForForever) {
    StreamSplitter s;
    const Bytes run(StreamSplitter::kMaxText + 10, '1');
    const auto got = s.feed(run);
    std::size_t junk = 0;
    for (const Request& r : got) {
        EXPECT_EQ(r.kind, RequestKind::junk);
        junk += r.bytes.size();
    }
    // No byte may be lost or counted twice, wherever the splitter chooses to cut the run.
    EXPECT_EQ(junk + s.pending(), run.size());
    EXPECT_LT(s.pending(), StreamSplitter::kMaxText);
}

}  // namespace
}  // namespace kv::sim
