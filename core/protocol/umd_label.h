#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kv {

// What a UMD label may hold. A unit keeps whatever text it is sent and shows it
// back in every read-back, so a tab, a line end or a NUL that slipped in with a
// paste or a file would live on in the unit, in every backup and in every line
// the tool prints. Only the characters are judged here: the frame itself cuts a
// text at 16 code units.

// The C0 controls U+0000..U+001F, DEL (U+007F) and the C1 controls
// U+0080..U+009F.
constexpr bool is_label_control(char32_t code_point) {
    return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F);
}

// Why the UTF-16 text cannot be a label, as words that follow the text's name
// ("holds a control character (U+000A) at character 6"), or nothing when it can.
std::optional<std::string> umd_label_problem(std::u16string_view text);

// The same for a UTF-8 text, which must also be valid UTF-8 ("is not valid
// UTF-8").
std::optional<std::string> utf8_umd_label_problem(std::string_view text);

}  // namespace kv
