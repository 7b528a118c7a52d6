// The matrix switcher's route read-back reply: the reply rule over any bytes,
// then the real read-back on memory links with the payload as the answer.
//
// Mode bit 0 picks the link: 0 the network (the chunks are datagrams, 0.2 ms
// apart; bits 1..7 say in turn which come from the switcher and which from
// another address), 1 the serial line (the chunks arrive 0.1 ms apart).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "matrix/matrix_rules.h"
#include "matrix/matrix_view.h"
#include "matrix/route_read_back.h"
#include "protocol/commands.h"
#include "protocol/frame.h"
#include "protocol/route_reply.h"
#include "support/memory_links.h"
#include "support/trace.h"

namespace {

using namespace kv;
using Routes = std::array<std::uint8_t, 8>;

// What the panel had before the read-back: not a value a reply is likely to hold.
constexpr Routes kBefore = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
constexpr std::uint32_t kSwitcher = 0x0A000002u;  // 10.0.0.2
constexpr std::uint32_t kStranger = 0x0A000009u;
constexpr std::size_t kNetworkReplyBuffer = 256;

Routes routes_in(const std::uint8_t* reply) {
    Routes r;
    std::copy_n(reply + route_reply::kRoutesAt, r.size(), r.begin());
    return r;
}

// The reply rule itself.
void check_rule(const std::uint8_t* bytes, std::size_t count) {
    const bool expected = count >= route_reply::kRoutesAt + 8 && bytes[frame::kCommandAt] == 0x52;
    KV_FUZZ_CHECK(is_route_reply(bytes, count) == expected);
    KV_FUZZ_CHECK(!is_route_reply(nullptr, count));
    const auto parsed = parse_route_reply(bytes, count);
    KV_FUZZ_CHECK(parsed.has_value() == expected);
    KV_FUZZ_CHECK(parsed.value_or(kBefore) == (expected ? routes_in(bytes) : kBefore));
    KV_FUZZ_CHECK(!parse_route_reply(nullptr, count));
}

// The page's status row, as the page redraws it after a read-back.
class StatusRow final : public MatrixView {
public:
    void show_input_key(int, bool) override {}
    void show_output_key(int, bool) override {}
    void show_status_key(int output, int input) override {
        KV_FUZZ_CHECK(output >= 1 && output <= 8);
        KV_FUZZ_CHECK(input >= 1 && input <= 8);
        shown[static_cast<std::size_t>(output - 1)] = static_cast<std::uint8_t>(input);
    }
    void show_function_button(int, bool) override {}
    void show_lock(bool) override {}
    Routes shown{};
};

// The read-back as the switcher page runs it: the status row shows the known
// routes whenever something was read. Whether a reply was taken.
bool read_and_show(test::MemoryRig& rig, StatusRow& row) {
    const auto read = read_routes(rig.session());
    // The request always goes out here: the switcher is selected, the line open.
    KV_FUZZ_CHECK(read.has_value());
    if (read) {
        refresh_status_images(rig.session().switcher.routes, row);
    }
    return read == AskOutcome::Taken;
}

void check_view(const Routes& status, const StatusRow& row) {
    for (std::size_t j = 0; j < status.size(); ++j) {
        const bool shown = status[j] >= 1 && status[j] <= 8;
        KV_FUZZ_CHECK(row.shown[j] == (shown ? status[j] : 0));
    }
}

void read_over_network(const fuzz::Input& in, const std::vector<fuzz::Span>& datagrams) {
    test::MemoryRig rig;
    rig.list_device("10.0.0.2", 0x82, 1);
    rig.session().switcher.routes = kBefore;
    const std::int64_t t0_us = rig.clock.now_us();
    // The first datagram from the switcher that fits the buffer and holds the
    // routes is taken; everything else is dropped.
    std::optional<Routes> taken;
    for (std::size_t i = 0; i < datagrams.size(); ++i) {
        const fuzz::Span& d = datagrams[i];
        const bool from_switcher = (in.mode >> (1 + i % 7)) & 1;
        rig.network.deliver_at(t0_us + 200 * static_cast<std::int64_t>(i + 1),
                               Datagram{Bytes(d.data, d.data + d.size),
                                        {from_switcher ? kSwitcher : kStranger, 7000}});
        if (!taken && from_switcher && d.size <= kNetworkReplyBuffer &&
            is_route_reply(d.data, d.size)) {
            taken = routes_in(d.data);
        }
    }
    StatusRow row;
    const bool accepted = read_and_show(rig, row);
    KV_FUZZ_CHECK(accepted == taken.has_value());
    KV_FUZZ_CHECK(rig.session().switcher.routes == taken.value_or(kBefore));
    check_view(rig.session().switcher.routes, row);
    KV_FUZZ_CHECK(rig.clock.now_us() - t0_us <=
                  (route_read_back_bound_ms(kModeNetwork) + 60) * 1000);
    // One request went out, to the switcher.
    KV_FUZZ_CHECK(rig.network.sent.size() == 1 && rig.network.sent[0].to.address == kSwitcher);
}

void read_over_serial(const std::vector<fuzz::Span>& chunks, const fuzz::Span& line) {
    test::MemoryRig rig;
    rig.list_serial_device(0x82);
    rig.session().switcher.routes = kBefore;
    const std::int64_t t0_us = rig.clock.now_us();
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        rig.line.arrive_at(t0_us + 100 * static_cast<std::int64_t>(i + 1),
                           Bytes(chunks[i].data, chunks[i].data + chunks[i].size));
    }
    // The first 29 bytes the line delivers are the reply, taken or not.
    std::optional<Routes> taken;
    if (line.size >= route_reply::kLength && is_route_reply(line.data, route_reply::kLength)) {
        taken = routes_in(line.data);
    }
    StatusRow row;
    const bool accepted = read_and_show(rig, row);
    KV_FUZZ_CHECK(accepted == taken.has_value());
    KV_FUZZ_CHECK(rig.session().switcher.routes == taken.value_or(kBefore));
    check_view(rig.session().switcher.routes, row);
    KV_FUZZ_CHECK(rig.clock.now_us() - t0_us <=
                  (route_read_back_bound_ms(kModeSerial) + 60) * 1000);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    set_trace_sink([](std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Input in = fuzz::read_input(data, size);
    check_rule(in.payload.data, in.payload.size);
    const auto chunks = fuzz::chunks_of(in);
    if (in.mode & 1) {
        read_over_serial(chunks, in.payload);
    } else {
        read_over_network(in, chunks);
    }
    return 0;
}
