#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sim/bytes.h"

namespace kv::sim {

// UTF-8 to UTF-16 code units; nothing for malformed input.
std::optional<std::u16string> utf8_to_utf16(std::string_view text);
// UTF-16 code units to UTF-8; a lone surrogate becomes U+FFFD.
std::string utf16_to_utf8(std::u16string_view text);

// Bytes shown as text in a log line: printable ASCII as it is, everything else
// as \xNN, so a device name or a UMD text can never break the line.
std::string printable(const Bytes& bytes);
std::string printable(std::string_view text);

// "A5 6C 14 00"
std::string hex_text(const Bytes& bytes);
// The reverse; blanks are ignored. Nothing for an odd digit count or another character.
std::optional<Bytes> parse_hex(std::string_view text);

}  // namespace kv::sim
