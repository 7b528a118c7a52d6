#include "protocol/umd_label.h"

#include <cstdio>

#include "support/utf8.h"

namespace kv {

std::optional<std::string> umd_label_problem(std::u16string_view text) {
    std::size_t character = 0;
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = next_code_point(text, at);
        ++character;
        if (is_label_control(c)) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
            return std::string("holds a control character (") + code + ") at character " +
                   std::to_string(character);
        }
    }
    return std::nullopt;
}

std::optional<std::string> utf8_umd_label_problem(std::string_view text) {
    const auto units = utf8_to_utf16(text);
    if (!units) {
        return std::string("is not valid UTF-8");
    }
    return umd_label_problem(*units);
}

}  // namespace kv
