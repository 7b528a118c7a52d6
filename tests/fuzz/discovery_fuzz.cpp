// The discovery name scan on both links: the names of one reply as the network
// and the serial rules read them, then the real searches on memory links with
// the payload as what the devices sent.
//
// Mode bit 0 picks the link: 0 the network (the chunks are datagrams, arriving
// 7 ms apart from their own addresses), 1 the serial line (the chunks arrive
// 0.3 ms apart and are collected as the search collects them).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/device_search.h"
#include "fuzz/fuzz_input.h"
#include "protocol/commands.h"
#include "protocol/discovery.h"
#include "protocol/frame.h"
#include "protocol/ipv4_text.h"
#include "protocol/serial_replies.h"
#include "session/device_discovery.h"
#include "support/memory_links.h"
#include "support/recording_search_view.h"
#include "support/trace.h"

namespace {

using namespace kv;

constexpr std::size_t kNameAt = 18;

bool name_matches(const std::string& name, const std::uint8_t* at) {
    return std::equal(name.begin(), name.end(), at,
                      [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
}

// The names of one reply, by both rules.
void check_names(const std::uint8_t* reply, std::size_t length) {
    const std::vector<std::string> names = discovery_names(reply, length);
    std::size_t markers = 0;
    for (std::size_t p = kNameAt; length >= 6 && p + 2 <= length - 4; ++p) {
        markers += reply[p] == '-' && reply[p + 2] == '-';
    }
    // Markers are looked for in the data field only, which a frame shorter than
    // 23 bytes cannot hold a marker in.
    KV_FUZZ_CHECK(names.size() == (length >= frame::kMinLength + 3 ? markers : 0));
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::string& name = names[k];
        const std::size_t end = kNameAt + name.size();
        KV_FUZZ_CHECK(end + 2 <= length - 4);
        KV_FUZZ_CHECK(reply[end] == '-' && reply[end + 2] == '-');
        KV_FUZZ_CHECK(name_matches(name, reply + kNameAt));
        // Every further marker gives a longer name, each from byte 18.
        KV_FUZZ_CHECK(k == 0 || name.size() > names[k - 1].size());
    }
    const auto serial = serial_discovery_name(reply, length);
    KV_FUZZ_CHECK(serial.has_value() == !names.empty());
    KV_FUZZ_CHECK(!serial || *serial == names.back());
}

std::uint32_t sender_of(std::size_t index) {
    return 0x0A000001u + static_cast<std::uint32_t>(index);  // 10.0.0.1, 10.0.0.2, ...
}

bool is_listed(const fuzz::Span& d) {
    return d.size <= kDiscoveryReplyMaxSize && d.size > 21 && d.data[0] == frame::kSync0 &&
           d.data[1] == frame::kSync1 && d.data[d.size - 1] == frame::kEnd &&
           d.data[frame::kDeviceTypeAt] == device_type::kMatrix82;
}

void search_network(const std::vector<fuzz::Span>& datagrams) {
    test::MemoryRig rig;
    test::RecordingSearchView view;
    rig.state.m_eState = kModeNetwork;
    const std::int64_t t0_us = rig.clock.now_us();

    // What the search must list: every name of every reply that arrived in its
    // window, in arrival order, while the list has room.
    std::vector<test::RecordingSearchView::Insert> expected;
    std::vector<std::pair<std::uint32_t, std::uint8_t>> records;  // address, number
    for (std::size_t i = 0; i < datagrams.size(); ++i) {
        const std::int64_t at_us = t0_us + 7000 * static_cast<std::int64_t>(i) + 500;
        const fuzz::Span& d = datagrams[i];
        rig.network.deliver_at(at_us,
                               Datagram{Bytes(d.data, d.data + d.size), {sender_of(i), 7000}});
        if (at_us - t0_us > kSearchWindowMs * 1000 || !is_listed(d)) {
            continue;
        }
        for (const std::string& name : discovery_names(d.data, d.size)) {
            if (expected.size() < kDeviceListCapacity) {
                const int position = static_cast<int>(expected.size());
                expected.push_back({position, name + "_" + format_ipv4(sender_of(i))});
                records.emplace_back(sender_of(i), d.data[frame::kDeviceNumberAt]);
            }
        }
    }

    const int count = network_search(rig.state, rig.links, view);

    KV_FUZZ_CHECK(count == static_cast<int>(records.size()));
    KV_FUZZ_CHECK(rig.clock.now_us() - t0_us <= (kSearchWindowMs + 60) * 1000);
    KV_FUZZ_CHECK(view.pages_opened == 1);
    if (records.empty()) {
        KV_FUZZ_CHECK(
            (view.inserts == std::vector<test::RecordingSearchView::Insert>{{0, kNoDeviceEntry}}));
        KV_FUZZ_CHECK(view.status == kNoDeviceStatus);
        KV_FUZZ_CHECK(rig.state.m_device_index == -1);
        return;
    }
    KV_FUZZ_CHECK(view.inserts == expected);
    KV_FUZZ_CHECK(view.status == connected_status(count));
    KV_FUZZ_CHECK(rig.state.m_device_index == 0);
    for (std::size_t k = 0; k < records.size(); ++k) {
        const DeviceRecord& r = rig.state.m_device_list[k];
        KV_FUZZ_CHECK(r.address_text() == format_ipv4(records[k].first));
        KV_FUZZ_CHECK(r.device_number == records[k].second);
        KV_FUZZ_CHECK(r.device_type == device_type::kMatrix82);
    }
}

// A discovery reply's head somewhere in `stream` whose name is `name`.
bool stream_names(const std::vector<std::uint8_t>& stream, const std::string& name) {
    for (std::size_t h = 0; h + kNameAt + name.size() + 3 <= stream.size(); ++h) {
        const std::uint8_t* at = stream.data() + h;
        if (at[0] == frame::kSync0 && at[1] == frame::kSync1 &&
            at[frame::kCommandAt] == command::kDiscovery && name_matches(name, at + kNameAt) &&
            at[kNameAt + name.size()] == '-' && at[kNameAt + name.size() + 2] == '-') {
            return true;
        }
    }
    return false;
}

std::size_t heads_in(const std::vector<std::uint8_t>& stream) {
    std::size_t heads = 0;
    for (std::size_t i = 0; i + 1 < stream.size(); ++i) {
        heads += stream[i] == frame::kSync0 && stream[i + 1] == frame::kSync1;
    }
    return heads;
}

void search_serial(const std::vector<fuzz::Span>& chunks) {
    test::MemoryRig rig;
    test::RecordingSearchView view;
    rig.state.m_eState = kModeSerial;
    rig.links.serial.port().open_port("memory", 115200);
    const std::int64_t t0_us = rig.clock.now_us();
    std::vector<std::uint8_t> stream;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const fuzz::Span& c = chunks[i];
        rig.line.arrive_at(t0_us + 300 * static_cast<std::int64_t>(i + 1),
                           Bytes(c.data, c.data + c.size));
        stream.insert(stream.end(), c.data, c.data + c.size);
    }

    const int count = serial_search(rig.state, rig.links, view);

    KV_FUZZ_CHECK(count == 0 || count == 1);
    KV_FUZZ_CHECK(rig.state.m_device_index == (count == 1 ? 0 : -1));
    KV_FUZZ_CHECK(view.pages_opened == 1);
    if (count == 1) {
        const std::string& name = rig.state.m_serial_device_name;
        KV_FUZZ_CHECK((view.inserts == std::vector<test::RecordingSearchView::Insert>{{0, name}}));
        KV_FUZZ_CHECK(view.status == connected_status(1));
        // The name came off the line, from a discovery reply.
        KV_FUZZ_CHECK(stream_names(stream, name));
    } else {
        KV_FUZZ_CHECK(
            (view.inserts == std::vector<test::RecordingSearchView::Insert>{{0, kNoDeviceEntry}}));
        KV_FUZZ_CHECK(view.status == kNoDeviceStatus);
    }

    // A reply alone on a line that fits the buffer, with nothing else that looks
    // like a frame, is found however it is cut.
    const auto whole =
        scan_serial_replies(stream.data(), stream.size(), SerialReplyKind::Discovery);
    if (whole && stream.size() <= kSerialRxCapacity && heads_in(stream) == 1) {
        KV_FUZZ_CHECK(count == 1);
        KV_FUZZ_CHECK(rig.state.m_serial_device_name == whole->name);
        KV_FUZZ_CHECK(rig.state.m_serial_device_type == whole->frame.device_type);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    set_trace_sink([](std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Input in = fuzz::read_input(data, size);
    check_names(in.payload.data, in.payload.size);
    const auto chunks = fuzz::chunks_of(in);
    for (const fuzz::Span& c : chunks) {
        check_names(c.data, c.size);
    }
    if (in.mode & 1) {
        search_serial(chunks);
    } else {
        search_network(chunks);
    }
    return 0;
}
