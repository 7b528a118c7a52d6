/*
 * Character tests, trimming, lowering and number reading that work on plain byte values, so the
 * result never depends on the locale.
 */
#include "support/plain_text.h"

namespace kv {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The result points into the caller's text, which must outlive it.
std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

bool is_all_digits(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

int small_number(std::string_view text) {
    if (!is_all_digits(text)) {
        return -1;
    }
    int value = 0;
    for (char c : text) {
        value = value * 10 + (c - '0');
        // Checked after every digit, so value never passes 999999 and cannot overflow however long
        // the text is.
        if (value > 99999) {
            return -1;
        }
    }
    return value;
}

}  // namespace kv
