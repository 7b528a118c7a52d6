#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/device_search.h"
#include "protocol/commands.h"
#include "protocol/discovery.h"
#include "session/device_discovery.h"
#include "session/udp_port.h"
#include "sim/frame_rules.h"
#include "support/loopback_rig.h"
#include "support/raw_udp.h"
#include "support/recording_search_view.h"

// The search under load on real loopback sockets: many switchers and a great
// deal of junk at once, a burst that lands before the panel reads, and a
// source that never stops. Outcomes are asserted, never speed; the only time
// checked is the search's own bound, with room for a loaded machine.
namespace kv {
namespace {

using Clock = std::chrono::steady_clock;
using test::RawUdp;

constexpr int kGoodDevices = 128;
constexpr int kJunkDatagrams = 10000;
// Scheduling on a busy two-core machine; the bound itself is the search's.
constexpr std::int64_t kLoadSlackMs = 1500;

std::uint32_t good_address(int k) {
    return 0x7F000001u + static_cast<std::uint32_t>(k);  // 127.0.0.(k+1)
}
// Junk comes from 127.0.1.x, so anything wrongly taken shows up as an entry.
std::uint32_t junk_address(int k) {
    return 0x7F000101u + static_cast<std::uint32_t>(k % 8);
}

Bytes good_reply(int k) {
    const std::string name = "GOOD" + std::to_string(k);
    return sim::build_discovery_reply(device_type::kMatrix82, static_cast<std::uint8_t>(k + 1),
                                      Bytes(name.begin(), name.end()), sim::Link::network);
}

std::set<std::string> good_entries() {
    std::set<std::string> all;
    for (int k = 0; k < kGoodDevices; ++k)
        all.insert("GOOD" + std::to_string(k) + "_127.0.0." + std::to_string(k + 1));
    return all;
}

// Every kind of datagram the search must leave out, in turn.
Bytes junk(int i, std::mt19937& random, const Bytes& own_request) {
    switch (i % 6) {
        case 0: {
            Bytes bytes(1 + random() % 300);
            for (auto& b : bytes)
                b = static_cast<std::uint8_t>(random());
            return bytes;
        }
        case 1: {
            Bytes bytes = good_reply(i % 200);
            bytes[0] ^= 0xFF;  // wrong sync
            return bytes;
        }
        case 2: {
            Bytes bytes = good_reply(i % 200);
            bytes.back() ^= 0xFF;  // wrong end
            return bytes;
        }
        case 3: {
            // A sound frame, too long to be a discovery reply.
            const Bytes name(150, 'L');
            return sim::build_discovery_reply(device_type::kMatrix82, 9, name, sim::Link::network);
        }
        case 4: {
            const std::string name = "MV" + std::to_string(i);
            return sim::build_discovery_reply(device_type::kMultiviewer, 1,
                                              Bytes(name.begin(), name.end()), sim::Link::network);
        }
        default:
            return own_request;
    }
}

// Hands the panel's socket a pause after its discovery goes out, so a test can
// have the whole answer queued in the kernel before the first read.
class HoldAfterSend final : public DatagramSocket {
public:
    HoldAfterSend(std::unique_ptr<DatagramSocket> inner, std::shared_future<void> release)
        : inner_(std::move(inner)), release_(std::move(release)) {}
    bool bind(Ipv4Endpoint local, bool allow_broadcast) override {
        return inner_->bind(local, allow_broadcast);
    }
    bool send_to(const std::uint8_t* bytes, std::size_t count, Ipv4Endpoint to) override {
        const bool sent = inner_->send_to(bytes, count, to);
        release_.wait_for(std::chrono::seconds(10));
        return sent;
    }
    bool wait_readable(std::chrono::milliseconds timeout) override {
        return inner_->wait_readable(timeout);
    }
    std::optional<Datagram> receive() override { return inner_->receive(); }

private:
    std::unique_ptr<DatagramSocket> inner_;
    std::shared_future<void> release_;
};

class HoldingFactory final : public DatagramSocketFactory {
public:
    explicit HoldingFactory(std::shared_future<void> release) : release_(std::move(release)) {}
    std::unique_ptr<DatagramSocket> create() override {
        return std::make_unique<HoldAfterSend>(std::make_unique<QtDatagramSocket>(), release_);
    }

private:
    std::shared_future<void> release_;
};

class SearchUnderLoad : public testing::Test, protected test::LoopbackRig {
protected:
    SearchUnderLoad() {
        services.udp.device_port = test::free_udp_port();
        listener_ = std::make_unique<RawUdp>(test::kLoopback, services.udp.device_port);
    }
    ~SearchUnderLoad() override {
        stop_ = true;
        if (far_side_.joinable())
            far_side_.join();
    }

    // Runs `answer` on its own thread once the panel's discovery request
    // arrives, with the request and where it came from.
    template <typename Answer>
    void on_request(Answer answer) {
        ASSERT_TRUE(listener_->bound());
        far_side_ = std::thread([this, answer] {
            if (auto request = listener_->receive(10000))
                answer(request->first, request->second);
        });
    }

    std::int64_t timed_search() {
        const auto start = Clock::now();
        found_ = network_search(state, links, view_);
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    }

    std::set<std::string> listed() const { return {view_.entries.begin(), view_.entries.end()}; }

    test::RecordingSearchView view_;
    int found_ = 0;
    std::unique_ptr<RawUdp> listener_;
    // What the far side's thread shares with the test; it outlives the test body.
    std::atomic<bool> stop_{false};
    std::promise<void> burst_sent_;
    std::thread far_side_;
};

TEST_F(SearchUnderLoad, GoodRepliesAmongTenThousandJunkDatagramsAreListedExactly) {
    on_request([](const Bytes& request, sockaddr_in panel) {
        std::vector<std::unique_ptr<RawUdp>> good;
        for (int k = 0; k < kGoodDevices; ++k)
            good.push_back(std::make_unique<RawUdp>(good_address(k), 0));
        std::vector<std::unique_ptr<RawUdp>> bad;
        for (int k = 0; k < 8; ++k)
            bad.push_back(std::make_unique<RawUdp>(junk_address(k), 0));

        // -1 .. -128 are the good replies, spread over the first three quarters
        // of the window so none of them depends on the late-read allowance.
        std::mt19937 random(11);
        std::vector<int> order(kJunkDatagrams);
        for (int i = 0; i < kJunkDatagrams; ++i)
            order[static_cast<std::size_t>(i)] = i;
        for (int k = 0; k < kGoodDevices; ++k) {
            const auto at = random() % (kJunkDatagrams * 3 / 4);
            order.insert(order.begin() + at, -(k + 1));
        }
        // 100 batches, 18 ms apart: the whole lot within 1.8 s of the request.
        const std::size_t batch = order.size() / 100 + 1;
        const auto start = Clock::now();
        for (std::size_t i = 0; i < order.size(); ++i) {
            const int item = order[i];
            if (item < 0) {
                good[static_cast<std::size_t>(-item - 1)]->send(good_reply(-item - 1), panel);
            } else {
                bad[static_cast<std::size_t>(item % 8)]->send(junk(item, random, request), panel);
            }
            if ((i + 1) % batch == 0)
                std::this_thread::sleep_until(start + std::chrono::milliseconds(18) *
                                                          static_cast<int>((i + 1) / batch));
        }
    });
    const auto took = timed_search();

    EXPECT_EQ(found_, kGoodDevices);
    EXPECT_EQ(listed(), good_entries());
    EXPECT_EQ(view_.status, "Connected - 128 ");
    EXPECT_GE(took, kSearchWindowMs - 5);
    EXPECT_LE(took, kSearchWindowMs + DatagramWait::kLateMs + kLoadSlackMs);
}

// Every switcher answers within milliseconds, and other traffic shares the
// port; with the kernel's default buffer most of this burst would be dropped
// before the search reads the first datagram.
TEST_F(SearchUnderLoad, A128ReplyBurstAmongOtherTrafficQueuedBeforeTheFirstReadIsListedWhole) {
    HoldingFactory holding(burst_sent_.get_future().share());
    services.sockets = &holding;
    on_request([this](const Bytes& request, sockaddr_in panel) {
        std::vector<std::unique_ptr<RawUdp>> good;
        for (int k = 0; k < kGoodDevices; ++k)
            good.push_back(std::make_unique<RawUdp>(good_address(k), 0));
        RawUdp chatter(junk_address(0), 0);
        std::mt19937 random(3);
        for (int k = 0; k < kGoodDevices; ++k) {
            for (int j = 0; j < 7; ++j)
                chatter.send(junk(k * 7 + j, random, request), panel);
            good[static_cast<std::size_t>(k)]->send(good_reply(k), panel);
        }
        burst_sent_.set_value();
    });
    timed_search();

    EXPECT_EQ(found_, kGoodDevices);
    EXPECT_EQ(listed(), good_entries());
}

TEST_F(SearchUnderLoad, TheSearchSocketKeepsRoomForABurst) {
    QtDatagramSocket socket;
    ASSERT_TRUE(socket.bind({test::kLoopback, 0}, /*allow_broadcast=*/true));
    EXPECT_GE(socket.receive_buffer_bytes(), 1 << 20);
}

TEST_F(SearchUnderLoad, ASourceThatNeverStopsDoesNotHoldTheSearchPastItsBound) {
    on_request([this](const Bytes&, sockaddr_in panel) {
        RawUdp switcher(good_address(0), 0);
        switcher.send(good_reply(0), panel);
        RawUdp flood(junk_address(0), 0);
        const Bytes noise(60, 0x55);
        for (int i = 0; !stop_; ++i) {
            flood.send(noise, panel);
            if (i % 64 == 63)
                std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    const auto took = timed_search();
    stop_ = true;

    EXPECT_EQ(listed(), std::set<std::string>{"GOOD0_127.0.0.1"});
    EXPECT_GE(took, kSearchWindowMs - 5);
    EXPECT_LE(took, kSearchWindowMs + DatagramWait::kLateMs + kLoadSlackMs);
}

}  // namespace
}  // namespace kv
