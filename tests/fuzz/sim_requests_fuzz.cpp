// The simulator's request parsing: the stream splitter over any bytes cut any
// way, the devices' handling of whatever it makes of them, and the routing-text
// parser against the panel's own text builders.
//
// Mode bits: 0 the link the requests come in on (0 network, 1 serial); 1 seals
// every frame with a correct checksum before the devices see it, so the fuzzer
// reaches the set commands.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "protocol/matrix_texts.h"
#include "protocol/multiview_codec.h"
#include "protocol/frame.h"
#include "sim/describe.h"
#include "sim/frame_rules.h"
#include "sim/matrix_device.h"
#include "sim/multiviewer_device.h"
#include "sim/request.h"
#include "sim/stream_splitter.h"

namespace {

using namespace kv;
using namespace kv::sim;

bool is_port(std::uint8_t v) {
    return v >= 1 && v <= 8;
}

void check_request(const Request& r) {
    const Bytes& b = r.bytes;
    KV_FUZZ_CHECK(!b.empty());
    switch (r.kind) {
        case RequestKind::frame:
            KV_FUZZ_CHECK(b.size() >= frame::kMinLength && b.size() <= StreamSplitter::kMaxFrame);
            KV_FUZZ_CHECK(b[0] == frame::kSync0 && b[1] == frame::kSync1);
            KV_FUZZ_CHECK(b[2] + 256u * b[3] == b.size());
            KV_FUZZ_CHECK(b.back() == frame::kEnd);
            break;
        case RequestKind::text:
            KV_FUZZ_CHECK(b.size() >= 2 && b.size() <= StreamSplitter::kMaxText);
            KV_FUZZ_CHECK((b[0] >= '0' && b[0] <= '9') || b[0] == 'A');
            KV_FUZZ_CHECK(b.back() == '.');
            KV_FUZZ_CHECK(std::all_of(b.begin(), b.end(),
                                      [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; }));
            break;
        case RequestKind::junk:
            break;
    }
}

// Requests with neighbouring junk joined: where a stream is cut may split junk,
// never anything else.
std::vector<Request> joined(const std::vector<Request>& requests) {
    std::vector<Request> out;
    for (const Request& r : requests) {
        if (r.kind == RequestKind::junk && !out.empty() && out.back().kind == RequestKind::junk) {
            out.back().bytes.insert(out.back().bytes.end(), r.bytes.begin(), r.bytes.end());
        } else {
            out.push_back(r);
        }
    }
    return out;
}

bool same(const std::vector<Request>& a, const std::vector<Request>& b) {
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(),
        [](const Request& x, const Request& y) { return x.kind == y.kind && x.bytes == y.bytes; });
}

std::vector<Request> split(const std::vector<fuzz::Span>& chunks) {
    StreamSplitter s;
    std::vector<Request> out;
    for (const fuzz::Span& c : chunks) {
        for (Request& r : s.feed(c.data, c.size)) {
            out.push_back(std::move(r));
        }
        KV_FUZZ_CHECK(s.pending() < StreamSplitter::kMaxFrame);
    }
    for (Request& r : s.flush()) {
        out.push_back(std::move(r));
    }
    KV_FUZZ_CHECK(s.pending() == 0);
    return out;
}

void seal(Bytes& f) {
    const std::uint16_t sum = frame_sum(f.data(), f.size() - 3);
    f[f.size() - 3] = static_cast<std::uint8_t>(sum & 0xFF);
    f[f.size() - 2] = static_cast<std::uint8_t>(sum >> 8);
}

void check_reply(const Handled& h, Link link) {
    if (h.reply.empty()) {
        return;
    }
    KV_FUZZ_CHECK(!frame_fault(h.reply));
    KV_FUZZ_CHECK(h.reply[frame::kLinkFlagAt] == link_flag_of(link));
}

// The unit's state, whatever the commands did to it, reads back through the
// panel's parser as it is.
void check_read_back(const MultiviewerDevice& d, Link link) {
    const Bytes f = build_all_data_reply(d, link);
    KV_FUZZ_CHECK(!frame_fault(f));
    const auto reply = parse_all_data_reply(f.data(), f.size());
    KV_FUZZ_CHECK(reply.has_value());
    KV_FUZZ_CHECK(reply->window_count == d.window_count);
    KV_FUZZ_CHECK(reply->window_source == d.window_source);
    KV_FUZZ_CHECK(reply->umd_text_color == d.umd_text_color);
    KV_FUZZ_CHECK(reply->resolution_back_color == d.resolution_back_color);
    for (std::size_t k = 0; k < d.umd_text.size(); ++k) {
        std::u16string sent = d.umd_text[k].substr(0, kUmdUnits);
        sent = sent.substr(0, sent.find(u'\0'));
        KV_FUZZ_CHECK(reply->umd_text[k] == sent);
    }
}

// The panel's three routing texts, for an input and outputs the payload picks,
// do on the simulated switcher exactly what they say.
void check_panel_texts(const fuzz::Span& p) {
    const std::uint8_t pick = p.size > 0 ? p.data[0] : 0;
    const auto input = static_cast<std::uint8_t>(1 + pick % 8);
    MatrixRow pending{};
    for (std::size_t j = 0; j < pending.size(); ++j) {
        const std::uint8_t v = j + 1 < p.size ? p.data[j + 1] : 0;
        pending[j] = static_cast<std::uint8_t>(v % 10);  // 0 none, 1..8, 9 out of range
    }

    MatrixDevice d;
    d.routes = {3, 1, 4, 1, 5, 2, 6, 5};
    const auto before = d.routes;
    const std::string text = route_command_text(input, pending);
    const bool any = std::find(pending.begin(), pending.end(), input) != pending.end();
    KV_FUZZ_CHECK(text.empty() == !any);
    if (any) {
        // As it crosses the line: one text request, nothing else.
        const auto requests =
            split({{reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}});
        KV_FUZZ_CHECK(requests.size() == 1 && requests[0].kind == RequestKind::text);
        KV_FUZZ_CHECK(apply_routing_text(d, text).empty());
        for (std::size_t j = 0; j < pending.size(); ++j) {
            KV_FUZZ_CHECK(d.routes[j] == (pending[j] == input ? input : before[j]));
        }
    }
    KV_FUZZ_CHECK(apply_routing_text(d, one_to_all_text(input)).empty());
    KV_FUZZ_CHECK(
        std::all_of(d.routes.begin(), d.routes.end(), [&](std::uint8_t r) { return r == input; }));
    KV_FUZZ_CHECK(apply_routing_text(d, one_to_one_text()).empty());
    for (std::size_t j = 0; j < d.routes.size(); ++j) {
        KV_FUZZ_CHECK(d.routes[j] == j + 1);
    }

    // Any text at all: taken whole or not at all.
    MatrixDevice e;
    e.routes = before;
    const std::string_view any_text(reinterpret_cast<const char*>(p.data), p.size);
    if (!apply_routing_text(e, any_text).empty()) {
        KV_FUZZ_CHECK(e.routes == before);
    }
    KV_FUZZ_CHECK(std::all_of(e.routes.begin(), e.routes.end(), is_port));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Input in = fuzz::read_input(data, size);
    const Link link = (in.mode & 1) ? Link::serial : Link::network;

    const std::vector<Request> requests = split(fuzz::chunks_of(in));
    const std::vector<Request> whole = split({in.payload});
    Bytes rejoined;
    for (const Request& r : requests) {
        check_request(r);
        rejoined.insert(rejoined.end(), r.bytes.begin(), r.bytes.end());
    }
    // Nothing lost, nothing made up, and the cuts change nothing.
    KV_FUZZ_CHECK(rejoined.size() == in.payload.size &&
                  std::equal(rejoined.begin(), rejoined.end(), in.payload.data));
    KV_FUZZ_CHECK(same(joined(requests), joined(whole)));

    MatrixDevice matrix;
    MultiviewerDevice multiviewer;
    for (Request r : requests) {
        if (r.kind == RequestKind::frame && (in.mode & 2)) {
            seal(r.bytes);
        }
        describe_request(r);
        describe_header(r);
        check_reply(handle_request(matrix, r, link), link);
        check_reply(handle_request(multiviewer, r, link), link);
        KV_FUZZ_CHECK(std::all_of(matrix.routes.begin(), matrix.routes.end(), is_port));
    }
    check_read_back(multiviewer, link);
    check_panel_texts(in.payload);
    return 0;
}
