#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

// The one UTF-8 <-> UTF-16 conversion of the core, for operator text crossing
// into the unit's UTF-16 fields and the unit's texts going out to files, logs
// and screens.

// Strict: malformed UTF-8 (bad or cut-off sequences, overlong forms, surrogates,
// values beyond U+10FFFF) gives nothing rather than a guess, so a text the
// operator or a file got wrong is refused, never sent garbled.
std::optional<std::u16string> utf8_to_utf16(std::string_view text);

// Lossy: a lone surrogate becomes U+FFFD, so every text a unit reports can be
// written out as valid UTF-8.
std::string utf16_to_utf8(std::u16string_view text);

// For callers that show a text character by character: the code point starting
// at text[at], a surrogate pair taken as one; `at` moves past it. A lone
// surrogate comes back as itself (is_surrogate), for the caller to replace or
// show as it sees fit.
char32_t next_code_point(std::u16string_view text, std::size_t& at);
bool is_surrogate(char32_t code_point);

// Appends one code point below U+110000, surrogates excluded, as 1 to 4 bytes.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace kv
