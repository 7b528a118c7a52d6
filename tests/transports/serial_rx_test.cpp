#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include "session/serial_rx.h"

namespace kv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A reply as the devices send it: A5 6C, LE16 total length, type, number, link
// flag, nine zero bytes, the command at 16, the data, LE16 sum of all bytes
// before it, AE.
Bytes make_frame(std::uint8_t command, std::size_t data_size) {
    const std::size_t length = 20 + data_size;
    Bytes f(length, 0);
    f[0] = 0xA5;
    f[1] = 0x6C;
    f[2] = static_cast<std::uint8_t>(length & 0xFF);
    f[3] = static_cast<std::uint8_t>(length >> 8);
    f[4] = 0xA1;
    f[5] = 0x01;
    f[6] = 0x01;
    f[16] = command;
    for (std::size_t i = 0; i < data_size; ++i) {
        f[17 + i] = static_cast<std::uint8_t>(0x30 + i % 40);
    }
    unsigned sum = 0;
    for (std::size_t i = 0; i + 3 < length; ++i) {
        sum += f[i];
    }
    f[length - 3] = static_cast<std::uint8_t>(sum & 0xFF);
    f[length - 2] = static_cast<std::uint8_t>((sum >> 8) & 0xFF);
    f[length - 1] = 0xAE;
    return f;
}

// Line noise that holds no sync byte.
Bytes noise(std::size_t n, unsigned seed = 1) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) {
        b[i] = static_cast<std::uint8_t>((i * 7 + seed * 13) % 0xA0);
    }
    return b;
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

struct Rx {
    SerialRxBuffer buffer{};
    std::uint32_t count = 0;

    void append(const Bytes& b) { append_serial_rx(buffer, count, b.data(), b.size()); }
    void append_in_passes(const Bytes& b, std::initializer_list<std::size_t> passes) {
        std::size_t at = 0;
        for (std::size_t n : passes) {
            append_serial_rx(buffer, count, b.data() + at, n);
            at += n;
        }
    }
    Bytes contents() const { return Bytes(buffer.begin(), buffer.begin() + count); }
    bool tail_is_zero() const {
        return std::all_of(buffer.begin() + count, buffer.end(), [](auto b) { return b == 0; });
    }
};

TEST(SerialRx, PassesOf256_256_188MakeOneRunAtTheStart) {
    const Bytes stream = noise(700);
    Rx rx;
    rx.append_in_passes(stream, {256, 256, 188});
    EXPECT_EQ(rx.count, 700u);
    EXPECT_EQ(rx.contents(), stream);
}

struct WholeFrameRow {
    const char* name;
    Bytes first_700;
    std::size_t frame_offset_in_400;
    friend std::ostream& operator<<(std::ostream& os, const WholeFrameRow& row) {
        return os << row.name;
    }
};

class SerialRxWholeFrameIn400 : public testing::TestWithParam<WholeFrameRow> {};

// Nothing of the first 700 bytes is still arriving, so they all go and the 400
// start the buffer: the frame inside them sits at its offset within the 400.
TEST_P(SerialRxWholeFrameIn400, StartsAgainAtZeroWithTheFrameWhole) {
    const WholeFrameRow& row = GetParam();
    ASSERT_EQ(row.first_700.size(), 700u);
    const Bytes frame = make_frame(0x52, 30);
    const Bytes next_400 = cat({noise(row.frame_offset_in_400, 3), frame,
                                noise(400 - row.frame_offset_in_400 - frame.size(), 5)});
    ASSERT_EQ(next_400.size(), 400u);

    Rx rx;
    rx.append_in_passes(row.first_700, {256, 256, 188});
    rx.append(next_400);

    EXPECT_EQ(rx.count, 400u);
    EXPECT_EQ(rx.contents(), next_400);
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(),
                           rx.buffer.begin() + static_cast<long>(row.frame_offset_in_400)));
    EXPECT_TRUE(rx.tail_is_zero());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SerialRxWholeFrameIn400,
    testing::Values(WholeFrameRow{"NoiseThenFrameFirst", noise(700), 0},
                    WholeFrameRow{"NoiseThenFrameInside", noise(700), 150},
                    WholeFrameRow{"CompleteReplyInThe700", cat({noise(600), make_frame(0x41, 80)}),
                                  0},
                    WholeFrameRow{"BogusHeadInThe700",
                                  cat({noise(690), Bytes{0xA5, 0x6C, 0xFF, 0xFF}, noise(6)}), 200},
                    WholeFrameRow{"TooShortHeadInThe700",
                                  cat({noise(690), Bytes{0xA5, 0x6C, 0x05, 0x00}, noise(6)}), 10}),
    [](const testing::TestParamInfo<WholeFrameRow>& info) { return info.param.name; });

struct SplitReplyRow {
    const char* name;
    std::size_t reply_size;
    std::size_t reply_bytes_in_700;
    std::size_t noise_before_in_700;  // noise before the reply within the 700
    friend std::ostream& operator<<(std::ostream& os, const SplitReplyRow& row) {
        return os << row.name;
    }
};

class SerialRxReplySplitAcross : public testing::TestWithParam<SplitReplyRow> {};

// A reply begun in the 700 and completed by the 400 comes out whole and
// contiguous at the start of the buffer.
TEST_P(SerialRxReplySplitAcross, KeepsTheReplyInProgress) {
    const SplitReplyRow& row = GetParam();
    const Bytes reply = make_frame(0x52, row.reply_size - 20);
    const Bytes head_part(reply.begin(), reply.begin() + static_cast<long>(row.reply_bytes_in_700));
    const Bytes rest(reply.begin() + static_cast<long>(row.reply_bytes_in_700), reply.end());
    // Earlier, complete replies in front must not be taken for the one in progress.
    const std::size_t filler = 700 - row.noise_before_in_700 - head_part.size();
    const Bytes first_700 = cat({noise(row.noise_before_in_700), noise(filler, 9), head_part});
    ASSERT_EQ(first_700.size(), 700u);
    const Bytes next_400 = cat({rest, noise(400 - rest.size(), 4)});

    Rx rx;
    rx.append_in_passes(first_700, {256, 256, 188});
    rx.append(next_400);

    EXPECT_EQ(rx.count, head_part.size() + 400);
    ASSERT_GE(rx.count, reply.size());
    EXPECT_TRUE(std::equal(reply.begin(), reply.end(), rx.buffer.begin()));
    EXPECT_EQ(rx.contents(), cat({head_part, next_400}));
    EXPECT_TRUE(rx.tail_is_zero());
}

INSTANTIATE_TEST_SUITE_P(Rows, SerialRxReplySplitAcross,
                         testing::Values(SplitReplyRow{"HalfOfA100ByteReply", 100, 50, 650},
                                         SplitReplyRow{"OnlyTheSyncPair", 100, 2, 650},
                                         SplitReplyRow{"OnlyTheFirstSyncByte", 60, 1, 650},
                                         SplitReplyRow{"AllButTheEndByte", 94, 93, 500}),
                         [](const testing::TestParamInfo<SplitReplyRow>& info) {
                             return info.param.name;
                         });

TEST(SerialRx, ReplyBegunInThe700AfterAnEarlierCompleteOneKeepsOnlyTheLatest) {
    const Bytes done = make_frame(0x41, 40);
    const Bytes reply = make_frame(0x52, 80);
    const Bytes first_700 = cat({noise(560), done, Bytes(reply.begin(), reply.begin() + 80)});
    ASSERT_EQ(first_700.size(), 700u);
    const Bytes next_400 = cat({Bytes(reply.begin() + 80, reply.end()), noise(380)});

    Rx rx;
    rx.append(first_700);
    rx.append(next_400);

    EXPECT_EQ(rx.count, 480u);
    EXPECT_TRUE(std::equal(reply.begin(), reply.end(), rx.buffer.begin()));
}

struct LookAlikeRow {
    const char* name;
    std::size_t at;  // where in the reply the look-alike bytes sit
    Bytes bytes;
    friend std::ostream& operator<<(std::ostream& os, const LookAlikeRow& row) {
        return os << row.name;
    }
};

class SerialRxHeadLookAlikeInAReply : public testing::TestWithParam<LookAlikeRow> {};

// A reply's data may hold bytes that look like the start of another frame (a UMD
// text with U+6CA5 in it, a data byte 0xA5 that a read happens to end on). When the
// buffer overflows while the reply is arriving, the reply's own head is the one
// kept, and the reply comes out whole.
TEST_P(SerialRxHeadLookAlikeInAReply, DoesNotCostTheReplyItsHead) {
    const LookAlikeRow& row = GetParam();
    Bytes reply = make_frame(0x32, 380);
    std::copy(row.bytes.begin(), row.bytes.end(), reply.begin() + static_cast<long>(row.at));
    unsigned sum = 0;
    for (std::size_t i = 0; i + 3 < reply.size(); ++i) {
        sum += reply[i];
    }
    reply[reply.size() - 3] = static_cast<std::uint8_t>(sum & 0xFF);
    reply[reply.size() - 2] = static_cast<std::uint8_t>((sum >> 8) & 0xFF);

    Rx rx;
    rx.append_in_passes(noise(700), {256, 256, 188});
    rx.append(Bytes(reply.begin(), reply.begin() + 100));
    rx.append(Bytes(reply.begin() + 100, reply.end()));  // does not fit: the noise goes

    EXPECT_EQ(rx.contents(), reply);
    EXPECT_TRUE(rx.tail_is_zero());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SerialRxHeadLookAlikeInAReply,
    testing::Values(LookAlikeRow{"HeadWithALengthStillArriving", 90, {0xA5, 0x6C, 0x20, 0x00}},
                    LookAlikeRow{"SyncByteEndingTheRead", 99, {0xA5, 0x00}}),
    [](const testing::TestParamInfo<LookAlikeRow>& info) { return info.param.name; });

// A head whose length is out of range is no reply in progress: it goes with the rest.
TEST(SerialRx, BogusHeadAtTheEndCannotHoldTheBuffer) {
    Rx rx;
    rx.append(cat({noise(1000), Bytes{0xA5, 0x6C, 0xFF, 0xFF}}));
    ASSERT_EQ(rx.count, 1004u);
    const Bytes frame = make_frame(0x52, 10);
    rx.append(frame);
    EXPECT_EQ(rx.contents(), frame);
    EXPECT_TRUE(rx.tail_is_zero());
}

// A head whose length looks valid but never completes is dropped from the front
// as new bytes push in, and the next real reply still lands whole.
TEST(SerialRx, StalledHeadIsPushedOutByNewBytes) {
    Rx rx;
    rx.append(cat({Bytes{0xA5, 0x6C, 0x00, 0x04}, noise(1016)}));  // claims 1024 bytes
    ASSERT_EQ(rx.count, 1020u);

    const Bytes frame = make_frame(0x52, 30);
    rx.append(frame);
    EXPECT_EQ(rx.count, 1024u);
    EXPECT_NE(rx.buffer[0], 0xA5);
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), rx.buffer.end() - 50));

    const Bytes next = make_frame(0x53, 5);
    rx.append(next);
    EXPECT_EQ(rx.contents(), next);
}

TEST(SerialRx, MoreThanTheBufferAtOnceKeepsTheNewest1024) {
    Rx rx;
    rx.append(noise(100));
    Bytes big = noise(1500, 7);
    big[476] = 0x11;  // first kept byte
    rx.append(big);
    EXPECT_EQ(rx.count, 1024u);
    EXPECT_EQ(rx.contents(), Bytes(big.end() - 1024, big.end()));
    EXPECT_EQ(rx.buffer[0], 0x11);
}

TEST(SerialRx, ExactFitAppendsWithoutDropping) {
    Rx rx;
    const Bytes a = noise(1000);
    const Bytes b = noise(24, 2);
    rx.append(a);
    rx.append(b);
    EXPECT_EQ(rx.contents(), cat({a, b}));
}

TEST(SerialRx, NothingToAppendChangesNothing) {
    Rx rx;
    rx.append(noise(10));
    append_serial_rx(rx.buffer, rx.count, nullptr, 5);
    append_serial_rx(rx.buffer, rx.count, rx.buffer.data(), 0);
    EXPECT_EQ(rx.contents(), noise(10));
}

// Whatever arrives, the count stays within the buffer, the buffer always holds
// the newest bytes of the stream in order, and the unused tail is zero after a
// drop.
TEST(SerialRx, RandomStreamsStayInsideTheBuffer) {
    std::mt19937 rng(20240517u);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> size(0, 1300);
    std::uniform_int_distribution<int> pick(0, 9);

    Rx rx;
    Bytes stream;
    for (int pass = 0; pass < 4000; ++pass) {
        Bytes chunk;
        const int n = pick(rng) < 7 ? size(rng) % 300 : size(rng);
        while (static_cast<int>(chunk.size()) < n) {
            switch (pick(rng)) {
                case 0: {  // a head with a random, often plausible, length
                    const int len = pick(rng) < 5 ? 20 + size(rng) % 1010 : byte(rng) * 256;
                    chunk.insert(chunk.end(), {0xA5, 0x6C, static_cast<std::uint8_t>(len & 0xFF),
                                               static_cast<std::uint8_t>(len >> 8)});
                    break;
                }
                case 1: {
                    const Bytes f = make_frame(0x52, static_cast<std::size_t>(size(rng) % 60));
                    chunk.insert(chunk.end(), f.begin(), f.end());
                    break;
                }
                default:
                    chunk.push_back(static_cast<std::uint8_t>(byte(rng)));
            }
        }
        chunk.resize(static_cast<std::size_t>(n));
        const std::uint32_t before = rx.count;
        rx.append(chunk);
        stream.insert(stream.end(), chunk.begin(), chunk.end());

        ASSERT_LE(rx.count, kSerialRxCapacity) << "pass " << pass;
        ASSERT_GE(stream.size(), rx.count);
        ASSERT_TRUE(std::equal(rx.buffer.begin(), rx.buffer.begin() + rx.count,
                               stream.end() - static_cast<long>(rx.count)))
            << "pass " << pass;
        if (before + chunk.size() > kSerialRxCapacity) {
            ASSERT_TRUE(rx.tail_is_zero()) << "pass " << pass;
        }
        if (stream.size() > 8192) {
            stream.erase(stream.begin(), stream.end() - 2048);
        }
    }
}

}  // namespace
}  // namespace kv
