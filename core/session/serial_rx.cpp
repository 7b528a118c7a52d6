#include "session/serial_rx.h"

#include <algorithm>
#include <cstring>

namespace kv {
namespace {

constexpr std::uint8_t kSync0 = 0xA5;
constexpr std::uint8_t kSync1 = 0x6C;
// Head, checksum and end need 20 bytes; a reply longer than the buffer could never be
// collected whole, so such a length marks a bogus head.
constexpr std::size_t kMinFrameLength = 20;
constexpr std::size_t kMaxFrameLength = kSerialRxCapacity;

// Start of the reply still arriving in the first `count` bytes, or `count` when there is
// none. A head cut off before its length bytes counts as arriving: the chunked reads of
// the reply collectors split the stream anywhere, and such a tail costs at most three
// bytes when it turns out to be noise. The earliest such head wins: a reply's own data
// (a UMD text, a checksum byte) may look like a head, and keeping from there would cut
// the reply's real head off; keeping from an earlier bogus head only keeps more, and
// the oldest of it goes first when room runs short.
std::size_t frame_in_progress(const SerialRxBuffer& buffer, std::size_t count) {
    for (std::size_t head = 0; head < count; ++head) {
        if (buffer[head] != kSync0) {
            continue;
        }
        if (head + 1 == count) {
            return head;
        }
        if (buffer[head + 1] != kSync1) {
            continue;
        }
        if (head + 4 > count) {
            return head;
        }
        const std::size_t length = static_cast<std::size_t>(buffer[head + 2]) |
                                   (static_cast<std::size_t>(buffer[head + 3]) << 8);
        if (length >= kMinFrameLength && length <= kMaxFrameLength && head + length > count) {
            return head;
        }
    }
    return count;
}

}  // namespace

void append_serial_rx(SerialRxBuffer& buffer, std::uint32_t& count, const std::uint8_t* bytes,
                      std::size_t n) {
    // A count past the end can only come from a damaged record; never read beyond the buffer.
    const std::size_t used = std::min<std::size_t>(count, kSerialRxCapacity);
    if (bytes == nullptr || n == 0) {
        count = static_cast<std::uint32_t>(used);
        return;
    }

    if (n >= kSerialRxCapacity) {
        std::memcpy(buffer.data(), bytes + (n - kSerialRxCapacity), kSerialRxCapacity);
        count = static_cast<std::uint32_t>(kSerialRxCapacity);
        return;
    }

    if (used + n <= kSerialRxCapacity) {
        std::memcpy(buffer.data() + used, bytes, n);
        count = static_cast<std::uint32_t>(used + n);
        return;
    }

    // Full: everything before the reply still arriving goes; if that is not enough room,
    // the oldest of what is left goes too, so no head can hold the buffer for ever.
    std::size_t keep_from = frame_in_progress(buffer, used);
    const std::size_t kept = used - keep_from;
    if (kept + n > kSerialRxCapacity) {
        keep_from += kept + n - kSerialRxCapacity;
    }
    const std::size_t kept_now = used - keep_from;
    std::memmove(buffer.data(), buffer.data() + keep_from, kept_now);
    std::memcpy(buffer.data() + kept_now, bytes, n);
    const std::size_t total = kept_now + n;
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(total), buffer.end(), 0);
    count = static_cast<std::uint32_t>(total);
}

}  // namespace kv
