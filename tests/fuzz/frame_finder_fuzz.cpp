// The serial frame finder and the serial reply dispatcher over any bytes: once
// over the payload as one buffer, and again as the serial readers see it,
// collected chunk by chunk into the accumulation buffer and searched after every
// chunk.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "protocol/discovery.h"
#include "protocol/serial_replies.h"
#include "fuzz/fuzz_input.h"
#include "session/serial_rx.h"
#include "protocol/multiview_codec.h"
#include "protocol/commands.h"
#include "protocol/frame.h"

namespace {

using namespace kv;

// A walk over overlapping frames costs a scan each; this many keeps it linear
// enough for the fuzzer and still reaches every frame of a real stream.
constexpr int kWalkedFrames = 64;
constexpr std::uint8_t kUnset = 0x5A;

std::size_t le16(const std::uint8_t* p) {
    return p[0] | (std::size_t{p[1]} << 8);
}

// What the finder promises about a frame it reports.
void check_found(const std::uint8_t* buffer, std::size_t count, std::size_t start,
                 const FoundFrame& f) {
    KV_FUZZ_CHECK(f.position >= start);
    KV_FUZZ_CHECK(f.position < count);
    KV_FUZZ_CHECK(f.length >= frame::kMinLength);
    KV_FUZZ_CHECK(f.length <= count - f.position);
    const std::uint8_t* at = buffer + f.position;
    KV_FUZZ_CHECK(at[0] == frame::kSync0 && at[1] == frame::kSync1);
    KV_FUZZ_CHECK(le16(at + frame::kLengthAt) == f.length);
    KV_FUZZ_CHECK(at[f.length - 1] == frame::kEnd);
    KV_FUZZ_CHECK(f.device_type == at[frame::kDeviceTypeAt]);
    KV_FUZZ_CHECK(f.command == at[frame::kCommandAt]);
    KV_FUZZ_CHECK(f.command == command::kDiscovery || f.command == command::kGetAllData);
}

void walk_frames(const std::uint8_t* buffer, std::size_t count) {
    std::size_t start = 0;
    for (int walked = 0; walked < kWalkedFrames && start < count; ++walked) {
        std::uint8_t type = kUnset;
        const auto f = find_frame(buffer, count, type, start);
        if (!f) {
            break;
        }
        check_found(buffer, count, start, *f);
        // The last head the scan met is the frame's own.
        KV_FUZZ_CHECK(type == f->device_type);

        // Nothing before a frame and nothing after it decides whether it is one:
        // from its own start, and with the buffer ending at its end, it is found
        // again as it is; one byte short, it is still arriving.
        std::uint8_t scratch = kUnset;
        const auto again = find_frame(buffer, count, scratch, f->position);
        KV_FUZZ_CHECK(again && again->position == f->position && again->length == f->length);
        const auto cut = find_frame(buffer, f->position + f->length, scratch, f->position);
        KV_FUZZ_CHECK(cut && cut->position == f->position && cut->length == f->length);
        const auto short_one =
            find_frame(buffer, f->position + f->length - 1, scratch, f->position);
        KV_FUZZ_CHECK(!short_one || short_one->position != f->position);
        start = f->position + 1;
    }
    // Past the end there is nothing to find, and nothing is read.
    std::uint8_t type = kUnset;
    KV_FUZZ_CHECK(!find_frame(buffer, count, type, count + 1));
    KV_FUZZ_CHECK(type == kUnset);
}

void check_dispatch(const std::uint8_t* buffer, std::size_t count) {
    for (const auto want : {SerialReplyKind::Discovery, SerialReplyKind::AllData}) {
        KV_FUZZ_CHECK(!scan_serial_replies(nullptr, count, want));
        const auto reply = scan_serial_replies(buffer, count, want);
        if (!reply) {
            continue;
        }
        const FoundFrame& f = reply->frame;
        check_found(buffer, count, 0, f);
        const std::uint8_t* at = buffer + f.position;
        if (want == SerialReplyKind::Discovery) {
            KV_FUZZ_CHECK(f.command == command::kDiscovery);
            // The name runs from byte 18 up to a marker inside the data field.
            const std::size_t n = reply->name.size();
            KV_FUZZ_CHECK(18 + n + 2 <= f.length - 4);
            KV_FUZZ_CHECK(std::equal(
                reply->name.begin(), reply->name.end(), at + 18,
                [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; }));
            KV_FUZZ_CHECK(at[18 + n] == '-' && at[20 + n] == '-');
            const auto names = discovery_names(at, f.length);
            KV_FUZZ_CHECK(!names.empty() && names.back() == reply->name);
        } else {
            KV_FUZZ_CHECK(f.command == command::kGetAllData);
            KV_FUZZ_CHECK(f.device_type == device_type::kMultiviewer);
            KV_FUZZ_CHECK(f.length > frame::kMinLength);
            KV_FUZZ_CHECK(reply->name.empty());
            // What the read-back then parses: every reply that fits its buffer parses.
            const auto parsed = parse_all_data_reply(at, f.length);
            KV_FUZZ_CHECK(parsed.has_value() == (f.length <= all_data_reply::kMaxBytes));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Input in = fuzz::read_input(data, size);

    // The payload as one buffer.
    walk_frames(in.payload.data, in.payload.size);
    check_dispatch(in.payload.data, in.payload.size);

    // The payload as the serial readers collect it: at most 256 bytes a read.
    SerialRxBuffer buffer{};
    std::uint32_t count = 0;
    std::vector<std::uint8_t> stream;
    for (const fuzz::Span& chunk : fuzz::chunks_of(in)) {
        append_serial_rx(buffer, count, chunk.data, chunk.size);
        stream.insert(stream.end(), chunk.data, chunk.data + chunk.size);
        KV_FUZZ_CHECK(count <= kSerialRxCapacity);
        KV_FUZZ_CHECK(count >= chunk.size);
        // The buffer holds the newest bytes of the stream, in order.
        KV_FUZZ_CHECK(std::equal(buffer.begin(), buffer.begin() + count, stream.end() - count));
        // What the readers ask after every read.
        check_dispatch(buffer.data(), count);
    }
    walk_frames(buffer.data(), count);
    return 0;
}
