#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>

#include "app/page_read_back.h"
#include "multiview/multiview_read_back.h"
#include "sim/frame_rules.h"
#include "sim/multiviewer_device.h"
#include "support/loopback_rig.h"
#include "support/pty_pair.h"

// A dirty serial line on a real pseudo-terminal: the unit's reply comes among
// noise, after the remains of an earlier frame, next to other frames, and in
// pieces. Whatever surrounds it, a complete reply is applied.
namespace kv {
namespace {

using test::PtyPair;

Bytes noise(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(count);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());
    // Frame heads with every kind of length in the middle of it.
    for (std::size_t at = 5; at + 4 < count; at += 41) {
        bytes[at] = 0xA5;
        bytes[at + 1] = 0x6C;
    }
    return bytes;
}

Bytes reply_naming(const std::u16string& text) {
    sim::MultiviewerDevice unit;
    unit.umd_text[0] = text;
    return sim::build_all_data_reply(unit, sim::Link::serial);
}

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// What the line carries after the request: writes, with a gap after each.
struct DirtyLine {
    const char* name;
    std::vector<Bytes> writes;
    int gap_ms;
};

std::vector<DirtyLine> dirty_lines() {
    const Bytes reply = reply_naming(u"CAM 1");
    const Bytes head(reply.begin(), reply.begin() + 300);
    const Bytes name_reply = sim::build_discovery_reply(0xA1, 1, {'M', 'V'}, sim::Link::serial);
    std::vector<Bytes> pieces;
    for (std::size_t at = 0; at < reply.size(); at += 7)
        pieces.emplace_back(
            reply.begin() + static_cast<std::ptrdiff_t>(at),
            reply.begin() + static_cast<std::ptrdiff_t>(std::min(at + 7, reply.size())));
    return {
        {"noise_before", {joined({noise(200, 1), reply})}, 0},
        {"noise_after", {joined({reply, noise(300, 2)})}, 0},
        {"cut_frame_before", {joined({head, reply})}, 0},
        {"other_frames_in_the_same_read",
         {joined({name_reply, noise(10, 3), reply, name_reply})},
         0},
        {"noise_then_reply_in_7_byte_pieces",
         [&] {
             std::vector<Bytes> w{noise(150, 4)};
             w.insert(w.end(), pieces.begin(), pieces.end());
             return w;
         }(),
         2},
        {"more_noise_than_the_buffer_first", {noise(1500, 5), reply}, 30},
    };
}

class DirtySerialLine : public testing::TestWithParam<DirtyLine>, protected test::LoopbackRig {
protected:
    DirtySerialLine() {
        state.m_eState = kModeSerial;
        state.m_device_list_source = DeviceListSource::Serial;
        state.m_found_count = 1;
        state.m_device_index = 0;
    }

    // The page's read-back on the line: the unit's session takes the reply,
    // and the window's record hears that the read-back ended. True when a
    // reply was applied.
    bool read_back() {
        const auto outcome = read_back_multiview(session());
        if (outcome)
            note_multiview_read_back(state, session(), *outcome, /*by_the_page=*/true);
        return outcome == AskOutcome::Taken;
    }
};

TEST_P(DirtySerialLine, TheCompleteReplyIsApplied) {
    PtyPair line;
    ASSERT_TRUE(line.valid());
    ASSERT_TRUE(links.serial.port().open_port(line.slave_path(), 115200));
    session().multiviewer.windows[0].umd_text = u"before";

    std::thread unit([&] {
        line.read_master(20, std::chrono::milliseconds(500));
        for (const Bytes& bytes : GetParam().writes) {
            line.write_master(bytes);
            std::this_thread::sleep_for(std::chrono::milliseconds(GetParam().gap_ms));
        }
    });
    const bool applied = read_back();
    unit.join();

    EXPECT_TRUE(applied);
    EXPECT_EQ(session().multiviewer.windows[0].umd_text, u"CAM 1");
    EXPECT_EQ(state.multiview_page.m_read_back_done, 1);
}

INSTANTIATE_TEST_SUITE_P(Lines, DirtySerialLine, testing::ValuesIn(dirty_lines()),
                         [](const auto& info) { return std::string(info.param.name); });

// Many read-backs in a row on one line, each answered among noise: each one
// applies its own reply, never the one before.
TEST_F(DirtySerialLine, HundredReadBacksInARowEachApplyTheirOwnReply) {
    PtyPair line;
    ASSERT_TRUE(line.valid());
    ASSERT_TRUE(links.serial.port().open_port(line.slave_path(), 115200));
    constexpr int kRounds = 100;
    std::thread unit([&] {
        for (int round = 0; round < kRounds; ++round) {
            if (line.read_master(20, std::chrono::seconds(6)).empty())
                return;
            const std::u16string text =
                u"R" + std::u16string(1, u'0' + round % 10) + std::u16string(1, u'0' + round / 10);
            line.write_master(joined(
                {noise(37, static_cast<unsigned>(round)), reply_naming(text), noise(11, 9)}));
        }
    });
    int applied_own = 0;
    for (int round = 0; round < kRounds; ++round) {
        const std::u16string text =
            u"R" + std::u16string(1, u'0' + round % 10) + std::u16string(1, u'0' + round / 10);
        if (read_back() && session().multiviewer.windows[0].umd_text == text)
            ++applied_own;
        else
            ADD_FAILURE() << "round " << round;
    }
    unit.join();
    EXPECT_EQ(applied_own, kRounds);
}

}  // namespace
}  // namespace kv
