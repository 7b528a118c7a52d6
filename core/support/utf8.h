#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kv {

// UTF-8 <-> UTF-16 for operator text crossing into the unit's UTF-16 fields.
// Malformed UTF-8 (bad sequences, overlong forms, surrogates, beyond U+10FFFF)
// gives nothing rather than a guess.
std::optional<std::u16string> utf8_to_utf16(std::string_view text);
std::string utf16_to_utf8(std::u16string_view text);

}  // namespace kv
