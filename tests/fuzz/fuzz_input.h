#pragma once

// The one input layout every fuzz target reads, so a seed means the same thing
// to the corpus generator and to the target:
//
//   byte 0            a mode the target reads as it likes (a link, a kind, flags)
//   byte 1            k: how many chunk sizes follow (taken modulo 16)
//   bytes 2 .. k+1    chunk sizes: a size byte v delivers v + 1 bytes; the sizes
//                     are used in turn, over and over, until the payload is out
//   the rest          the payload: a byte stream, datagrams, a reply
//
// With no chunk sizes the payload goes in one piece.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace kv::fuzz {

inline constexpr std::size_t kMaxChunkSizes = 16;

struct Span {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

struct Input {
    std::uint8_t mode = 0;
    std::vector<std::size_t> chunk_sizes;  // each 1..256
    Span payload;
};

inline Input read_input(const std::uint8_t* data, std::size_t size) {
    Input in;
    std::size_t at = 0;
    if (at < size) {
        in.mode = data[at++];
    }
    std::size_t k = at < size ? data[at++] % kMaxChunkSizes : 0;
    for (; k > 0 && at < size; --k) {
        in.chunk_sizes.push_back(std::size_t{data[at++]} + 1);
    }
    in.payload = {data + at, size - at};
    return in;
}

// The payload cut by the chunk sizes; `scale` stretches every size (a reader that
// takes more than 256 bytes at once).
inline std::vector<Span> chunks_of(const Input& in, std::size_t scale = 1) {
    std::vector<Span> out;
    const Span p = in.payload;
    if (in.chunk_sizes.empty()) {
        if (p.size > 0) {
            out.push_back(p);
        }
        return out;
    }
    std::size_t at = 0;
    for (std::size_t turn = 0; at < p.size; ++turn) {
        const std::size_t n =
            std::min(in.chunk_sizes[turn % in.chunk_sizes.size()] * scale, p.size - at);
        out.push_back({p.data + at, n});
        at += n;
    }
    return out;
}

// The generator's side: the bytes that read back as `mode`, `chunk_sizes` and
// `payload`.
inline std::vector<std::uint8_t> encode_input(std::uint8_t mode,
                                              const std::vector<std::size_t>& chunk_sizes,
                                              const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> out{mode, static_cast<std::uint8_t>(chunk_sizes.size())};
    for (std::size_t s : chunk_sizes) {
        out.push_back(static_cast<std::uint8_t>(std::clamp<std::size_t>(s, 1, 256) - 1));
    }
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// A broken invariant is a finding: say which, and stop so libFuzzer keeps the input.
[[noreturn]] inline void broken(const char* file, int line, const char* what) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
    std::abort();
}

}  // namespace kv::fuzz

#define KV_FUZZ_CHECK(condition)                                \
    do {                                                        \
        if (!(condition)) {                                     \
            ::kv::fuzz::broken(__FILE__, __LINE__, #condition); \
        }                                                       \
    } while (false)
