/*
 * Tests two parts of device discovery: the check that a reply's frame is sound, and a broadcast
 * search that can end early. The frame cases damage a good reply in one place and compare the
 * plain search's test, which still accepts it, with the strict one. The search test runs simulated
 * devices over in-memory links and reads its timings from the rig's own clock.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/device_search.h"
#include "session/device_discovery.h"
#include "sim/frame_rules.h"
#include "support/memory_links.h"
#include "support/sim_faults.h"

namespace kv {
namespace {

// A discovery reply framed by the simulator's own code, so the check is held
// against a second framing rather than the core's.
Bytes reply_named(const std::string& name) {
    return sim::build_discovery_reply(0x82, 1, Bytes(name.begin(), name.end()), sim::Link::network);
}

// Recomputes the checksum after a case has edited the frame, so that the edit itself is the one
// thing left to find. The sum runs over all but the last three bytes and is stored low byte first:
// 0x0234 becomes 34 02. The last byte is not touched. The frame must hold at least three bytes, or
// the indexes wrap.
void sum_again(Bytes& frame) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 3 < frame.size(); ++i) {
        sum += frame[i];
    }
    frame[frame.size() - 3] = static_cast<std::uint8_t>(sum & 0xFF);
    frame[frame.size() - 2] = static_cast<std::uint8_t>((sum >> 8) & 0xFF);
}

struct ReplyCase {
    const char* name;
    std::function<void(Bytes&)> damage;
    bool sound;
};

class SoundReply : public testing::TestWithParam<ReplyCase> {};

// What a strict search lists: only a reply whose frame holds up. Every damaged
// one here still passes the plain search's test, which is why it needs a check
// of its own.
TEST_P(SoundReply, OnlyAFrameThatHoldsUp) {
    Bytes bytes = reply_named("AB");
    GetParam().damage(bytes);
    const Datagram d{bytes, {0x7F000001, 7000}};
    EXPECT_TRUE(is_listed_reply(d, /*lan_multiviewers=*/false)) << "a plain search lists it";
    EXPECT_EQ(is_sound_discovery_reply(d), GetParam().sound);
}

// The two checksum cases flip a single bit and leave the sum alone; the other damaged ones restore
// it. The length sits in byte 2, and the reserved bytes tested are 7 and 15, the two ends of their
// run.
INSTANTIATE_TEST_SUITE_P(
    Table, SoundReply,
    testing::Values(ReplyCase{"AsSent", [](Bytes&) {}, true},
                    ReplyCase{"ChecksumLowByte", [](Bytes& b) { b[b.size() - 3] ^= 0x01; }, false},
                    ReplyCase{"ChecksumHighByte", [](Bytes& b) { b[b.size() - 2] ^= 0x80; }, false},
                    ReplyCase{"ClaimsMoreBytes",
                              [](Bytes& b) {
                                  b[2] = static_cast<std::uint8_t>(b.size() + 1);
                                  sum_again(b);
                              },
                              false},
                    ReplyCase{"ClaimsFewerBytes",
                              [](Bytes& b) {
                                  b[2] = static_cast<std::uint8_t>(b.size() - 1);
                                  sum_again(b);
                              },
                              false},
                    ReplyCase{"FirstReservedByte",
                              [](Bytes& b) {
                                  b[7] = 0x01;
                                  sum_again(b);
                              },
                              false},
                    ReplyCase{"LastReservedByte",
                              [](Bytes& b) {
                                  b[15] = 0x40;
                                  sum_again(b);
                              },
                              false}),
    [](const auto& info) { return std::string(info.param.name); });

// The plain search listens to the end of its window; one that has what it
// looked for ends there.
TEST(DiscoveryUntil, EndsWhenTheCallerHasWhatItWanted) {
    test::MemoryRig rig;
    for (std::uint32_t address : {0x0A000005u, 0x0A000006u}) {
        auto device = std::make_shared<sim::Device>(sim::MatrixDevice{});
        // Delays of 30 and 90 ms fix the order of the answers and leave a gap in which an early
        // end can be told from a full search.
        device->set_faults(test::delayed(address == 0x0A000005u ? 30 : 90));
        rig.network.attach(device, address);
    }
    std::vector<std::uint32_t> heard;
    const std::int64_t t1 = rig.clock.now_ms();
    ASSERT_TRUE(broadcast_discovery(
        rig.links.udp, kSearchWindowMs,
        [&](const Datagram& d, std::int64_t) { heard.push_back(d.from.address); }));
    EXPECT_EQ(heard, (std::vector<std::uint32_t>{0x0A000005u, 0x0A000006u}));
    // This callback returns nothing and so cannot ask to stop: both devices are heard and the
    // whole window passes.
    EXPECT_GE(rig.clock.now_ms() - t1, kSearchWindowMs);
    const std::int64_t t0 = rig.clock.now_ms();
    heard.clear();
    ASSERT_TRUE(broadcast_discovery_until(rig.links.udp, kSearchWindowMs,
                                          [&](const Datagram& d, std::int64_t) {
                                              heard.push_back(d.from.address);
                                              return true;
                                          }));
    EXPECT_EQ(heard, std::vector<std::uint32_t>{0x0A000005u});
    // Returning true at the first reply ends the search before the second device's answer is due
    // at 90 ms.
    EXPECT_LT(rig.clock.now_ms() - t0, 90);
    EXPECT_EQ(rig.links.udp.socket(), nullptr)
        << "the socket is closed after it, as after a search";
}

}  // namespace
}  // namespace kv
