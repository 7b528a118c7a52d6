/*
 * Converts text between UTF-8 and UTF-16 one code point at a time. Decoding UTF-8 takes the length
 * from the lead byte, gathers the continuation bits, refuses a result that is not a legal code
 * point and hands the rest to append_utf16. The other way, next_code_point joins surrogate pairs
 * and append_utf8 writes the bytes.
 */
#include "support/utf8.h"

#include <cstdint>

namespace kv {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_high_surrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Length of the sequence a lead byte opens; 0 for a byte that cannot lead (a
// continuation byte, C0 and C1, which could only start overlong forms, and F5
// and up, which would pass U+10FFFF).
int sequence_length(std::uint8_t lead) {
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

void append_utf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
        return;
    }
    // Above U+FFFF a surrogate pair carries ten bits in each half: U+1F600 leaves 0xF600, giving
    // 0xD83D and 0xDE00.
    const char32_t v = c - 0x10000;
    out += static_cast<char16_t>(0xD800 + (v >> 10));
    out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
}

}  // namespace

bool is_surrogate(char32_t code_point) {
    return is_high_surrogate(code_point) || is_low_surrogate(code_point);
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// `at` must be below text.size() on entry, as the unit is read unchecked; it moves by one or two.
char32_t next_code_point(std::u16string_view text, std::size_t& at) {
    const char32_t unit = text[at++];
    if (is_high_surrogate(unit) && at < text.size() && is_low_surrogate(text[at])) {
        const char32_t low = text[at++];
        return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    return unit;
}

std::optional<std::u16string> utf8_to_utf16(std::string_view text) {
    std::u16string out;
    // UTF-16 never needs more units than the UTF-8 has bytes, so this is enough room.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        const int length = sequence_length(lead);
        // A sequence running past the end is refused here, so the loop below stays inside the
        // text.
        if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
            return std::nullopt;
        }
        // Keeps the payload bits of the lead, five, four or three of them: E2 82 AC starts from 2,
        // then becomes 0x82 and 0x20AC.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                return std::nullopt;
            }
            c = (c << 6) | (next & 0x3F);
        }
        // Two-byte overlong forms need no test, as sequence_length already refuses their leads.
        const bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
        if (overlong || is_surrogate(c) || c > 0x10FFFF) {
            return std::nullopt;
        }
        append_utf16(out, c);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

std::string utf16_to_utf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = next_code_point(text, i);
        // Replaced here because append_utf8 would encode a surrogate like any other three-byte
        // value.
        append_utf8(out, is_surrogate(c) ? kReplacement : c);
    }
    return out;
}

}  // namespace kv
