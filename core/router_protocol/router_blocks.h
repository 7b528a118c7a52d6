#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::router {

// The plain-text router protocol's framing: a block is a header line in
// capitals ending in ':', then one item per line, ended by a blank line. Lines
// end in "\n" (a "\r" before it is dropped). Text outside a block is ignored.

struct Block {
    std::string header;  // without its ':', "VIDEO OUTPUT ROUTING"
    std::vector<std::string> lines;

    friend bool operator==(const Block&, const Block&) = default;
};

// What one client may send before it is cut off.
struct Limits {
    std::size_t max_line = 512;   // bytes in a line
    std::size_t max_lines = 256;  // lines in a block
};

enum class StreamFault {
    LineTooLong,    // the line is dropped, and so is the block it was in
    BlockTooLarge,  // the block is dropped
};

// A client's stream between reads.
struct BlockStream {
    std::string line;             // the line being read
    std::optional<Block> open;    // the block being read
    bool skipping_line = false;   // the rest of an over-long line
    bool skipping_block = false;  // the rest of a dropped block
};

struct StreamRead {
    std::vector<Block> blocks;
    std::vector<StreamFault> faults;
};

// Feeds what the client sent; returns the blocks it completed and what was
// dropped. Memory held between reads never exceeds the limits.
StreamRead take_blocks(BlockStream& stream, std::string_view bytes, const Limits& limits = {});

// "HEADER:\nline\n...\n\n".
std::string format_block(std::string_view header, const std::vector<std::string>& lines);

}  // namespace kv::router
