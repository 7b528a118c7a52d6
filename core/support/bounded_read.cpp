/*
 * Reads a stream in 64 KiB chunks and gives up once the total would pass the limit.
 */
#include "support/bounded_read.h"

#include <array>

namespace kv {

BoundedRead read_at_most(std::istream& in, std::size_t limit) {
    BoundedRead out;
    std::array<char, 64 * 1024> chunk;
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        // Compared by subtraction, which cannot wrap because the text kept so far never exceeds
        // the limit.
        if (got > limit - out.text.size()) {
            out.text.clear();
            out.text.shrink_to_fit();
            out.too_large = true;
            return out;
        }
        out.text.append(chunk.data(), got);
    }
    out.failed = in.bad();
    return out;
}

}  // namespace kv
