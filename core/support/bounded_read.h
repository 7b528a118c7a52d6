#pragma once

#include <cstddef>
#include <istream>
#include <string>

namespace kv {

// A backup file is a few kilobytes. One over a mebibyte is the wrong file (a
// disk image, a log, /dev/zero) and is refused after reading no more than that,
// rather than read whole into memory first.
inline constexpr std::size_t kMaxBackupFileBytes = std::size_t{1} << 20;
inline constexpr const char* kBackupFileTooLarge = "file too large (over 1 MiB)";

struct BoundedRead {
    std::string text;        // everything read; empty when too large
    bool too_large = false;  // the stream held more than the limit
    bool failed = false;     // the stream could not be read
};

// Reads `in` to its end, stopping once it has given more than `limit` bytes.
BoundedRead read_at_most(std::istream& in, std::size_t limit);

}  // namespace kv
