// The serial accumulation rule under any stream cut any way, and its promise:
// a reply arriving in pieces behind noise is whole in the buffer once its last
// byte is in.
//
// Mode bits: 0 stretches every chunk five-fold (reads of up to 1280 bytes, so
// a single read can overfill the buffer); 1 starts from a count past the end, as
// a damaged record would hold; 2 makes the reply a discovery reply instead of
// a get-all-data reply.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "session/serial_rx.h"
#include "protocol/commands.h"
#include "protocol/frame.h"

namespace {

using namespace kv;
using Stream = std::vector<std::uint8_t>;

// Appends one chunk and checks what the rule keeps; `stream` is every byte the
// buffer has seen, oldest first.
void append_checked(SerialRxBuffer& buffer, std::uint32_t& count, Stream& stream,
                    const std::uint8_t* bytes, std::size_t n) {
    const std::size_t before = std::min<std::size_t>(count, kSerialRxCapacity);
    append_serial_rx(buffer, count, bytes, n);
    stream.insert(stream.end(), bytes, bytes + n);
    KV_FUZZ_CHECK(count <= kSerialRxCapacity);
    // The new bytes are never the ones to go.
    KV_FUZZ_CHECK(count >= std::min(n, kSerialRxCapacity));
    KV_FUZZ_CHECK(count <= stream.size());
    if (before + n <= kSerialRxCapacity) {
        // Room enough: the bytes are added behind what was there, which stays.
        KV_FUZZ_CHECK(count == before + n);
        KV_FUZZ_CHECK(
            std::equal(buffer.begin() + before, buffer.begin() + count, stream.end() - n));
        return;
    }
    // Bytes went: what stays is the newest part of the stream, in order, nothing
    // invented, and the rest of the buffer is clear, as the original rule's
    // clearing leaves it.
    KV_FUZZ_CHECK(std::equal(buffer.begin(), buffer.begin() + count, stream.end() - count));
    KV_FUZZ_CHECK(
        std::all_of(buffer.begin() + count, buffer.end(), [](std::uint8_t b) { return b == 0; }));
}

void check_whole(const SerialRxBuffer& buffer, std::uint32_t count, const Stream& stream) {
    KV_FUZZ_CHECK(count <= stream.size());
    KV_FUZZ_CHECK(std::equal(buffer.begin(), buffer.begin() + count, stream.end() - count));
}

bool holds_at(const SerialRxBuffer& buffer, std::uint32_t count, const Stream& frame) {
    if (frame.size() > count) {
        return false;
    }
    return std::search(buffer.begin(), buffer.begin() + count, frame.begin(), frame.end()) !=
           buffer.begin() + count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Input in = fuzz::read_input(data, size);
    const std::size_t scale = (in.mode & 1) ? 5 : 1;
    const auto chunks = fuzz::chunks_of(in, scale);

    // Any stream.
    {
        SerialRxBuffer buffer{};
        std::uint32_t count = 0;
        Stream stream;
        if (in.mode & 2) {
            count = 0xFFFFFFF0u;
            // A damaged count reads as a full buffer of what is there.
            stream.assign(kSerialRxCapacity, 0);
        }
        append_checked(buffer, count, stream, nullptr, 0);
        for (const fuzz::Span& c : chunks) {
            append_checked(buffer, count, stream, c.data, c.size);
        }
        check_whole(buffer, count, stream);
    }

    // Noise without a head byte, then one reply built by the protocol's own rules,
    // whose data is the payload itself (any bytes, heads included) cut to fit.
    const fuzz::Span p = in.payload;
    const std::size_t noise_size = p.size / 2;
    Stream noise(p.data, p.data + noise_size);
    std::replace(noise.begin(), noise.end(), frame::kSync0, std::uint8_t{0x00});
    const std::size_t data_size =
        std::min(p.size - noise_size, kSerialRxCapacity - frame::kMinLength);
    const std::uint8_t command = (in.mode & 4) ? command::kDiscovery : command::kGetAllData;
    const Stream reply =
        build_frame(device_type::kMultiviewer, 0, 0, command, p.data + noise_size, data_size);
    Stream line = noise;
    line.insert(line.end(), reply.begin(), reply.end());

    SerialRxBuffer buffer{};
    std::uint32_t count = 0;
    Stream stream;
    std::size_t at = 0;
    const std::vector<std::size_t> sizes =
        in.chunk_sizes.empty() ? std::vector<std::size_t>{256} : in.chunk_sizes;
    for (std::size_t turn = 0; at < line.size(); ++turn) {
        const std::size_t n = std::min(sizes[turn % sizes.size()] * scale, line.size() - at);
        append_checked(buffer, count, stream, line.data() + at, n);
        at += n;
    }
    check_whole(buffer, count, stream);
    KV_FUZZ_CHECK(holds_at(buffer, count, reply));
    return 0;
}
