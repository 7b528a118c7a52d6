#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kv {

// UTF-16 code units to UTF-8. A lone surrogate becomes U+FFFD, so every text a
// unit reports can be written out.
std::string utf8_of_utf16(std::u16string_view text);

// UTF-8 to UTF-16 code units; none when the bytes are not valid UTF-8
// (overlong forms, surrogates and values past U+10FFFF included).
std::optional<std::u16string> utf16_of_utf8(std::string_view text);

}  // namespace kv
