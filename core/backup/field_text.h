#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv::backup {

// Field values as a person reads and types them, shared by the snapshot files,
// the differences between snapshots and the command line.

// "Black" .. "HalfTrans"; a code outside the table as its number.
std::string colour_text(int code);
// The colour of a name (any letter case) or of a number 0..15.
std::optional<std::uint8_t> colour_of_text(std::string_view text);
// Every colour name, comma separated, for messages.
std::string colour_names();

// "1080p60" ..; an index outside the table as "#<index>".
std::string resolution_text(int index);
// The resolution index of a name (any letter case).
std::optional<std::uint8_t> resolution_of_text(std::string_view text);
std::string resolution_names();

// The layout's window count; 0 for an index outside the table.
int layout_windows(int layout_index);
// Layout index of a window count of the table.
std::optional<std::uint8_t> layout_of_windows(long long windows);
std::string layout_window_counts();  // "1, 4, 6, 8, 9, 10, 16"

const char* on_off_text(int value);  // "off" for 0, "on" otherwise

// A text as a quoted string, UTF-8, with control characters as \uXXXX.
std::string quoted(std::u16string_view text);

}  // namespace kv::backup
