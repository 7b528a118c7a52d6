#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/request.h"

namespace kv::sim {

// Cuts the serial byte stream into requests: frames by their declared length
// (A5 6C, length, ..., AE), routing texts up to their closing '.', and the bytes
// between them as junk. Chunks may split a request anywhere.
class StreamSplitter {
public:
    // Longest frame a panel sends is a 60-byte UMD text; a declared length past
    // this is taken for noise rather than waited for.
    static constexpr std::size_t kMaxFrame = 1024;
    // Longest routing text is 18 bytes; the panel builds them in 64.
    static constexpr std::size_t kMaxText = 64;

    // Appends the bytes; returns every request they complete, in stream order.
    std::vector<Request> feed(const std::uint8_t* bytes, std::size_t count);
    std::vector<Request> feed(const Bytes& bytes) { return feed(bytes.data(), bytes.size()); }

    // Gives up on a partial request (the line went quiet): returns it as junk.
    std::vector<Request> flush();

    // Bytes held back as the start of a request not yet complete.
    std::size_t pending() const { return buffer_.size(); }

private:
    Bytes buffer_;
};

}  // namespace kv::sim
