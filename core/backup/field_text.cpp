/*
 * Turns field values into words and back by searching the protocol tables, where an entry's
 * position is the index or code itself. The readers return nothing for text or counts they can't
 * place, while the writers always give some text. The name and count lists are built from the same
 * tables, so messages follow what the readers accept.
 */
#include "backup/field_text.h"

#include <cctype>
#include <cstdio>

#include "protocol/multiview_record.h"
#include "protocol/umd_label.h"
#include "support/utf8.h"

namespace kv::backup {
namespace {

// The casts matter: tolower is undefined for a negative char, which a UTF-8 byte can be.
bool same_letters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Digits only, three at most, so the value stays within 999 and can't overflow. "007" gives 7;
// "+5", "1000" and empty text give nothing.
std::optional<long long> small_number(std::string_view text) {
    if (text.empty() || text.size() > 3) {
        return std::nullopt;
    }
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::string colour_text(int code) {
    if (code >= 0 && code < mv::kColours) {
        return kColourTable[static_cast<std::size_t>(code)].name;
    }
    return std::to_string(code);
}

std::optional<std::uint8_t> colour_of_text(std::string_view text) {
    for (std::size_t i = 0; i < kColourTable.size(); ++i) {
        if (same_letters(text, kColourTable[i].name)) {
            return static_cast<std::uint8_t>(i);
        }
    }
    // Names are tried first, then a number. small_number never returns a negative, so only the
    // upper bound needs a test: "15" is taken, "16" is not.
    const auto number = small_number(text);
    if (number && *number < mv::kColours) {
        return static_cast<std::uint8_t>(*number);
    }
    return std::nullopt;
}

std::string colour_names() {
    std::string names;
    for (const ColourEntry& entry : kColourTable) {
        names += names.empty() ? "" : ", ";
        names += entry.name;
    }
    return names;
}

std::string resolution_text(int index) {
    if (index >= 0 && index < mv::kResolutions) {
        return kResolutionTable[static_cast<std::size_t>(index)].name;
    }
    // resolution_of_text compares names only, so a text such as "#9" is for reading and does not
    // convert back.
    return "#" + std::to_string(index);
}

std::optional<std::uint8_t> resolution_of_text(std::string_view text) {
    for (std::size_t i = 0; i < kResolutionTable.size(); ++i) {
        if (same_letters(text, kResolutionTable[i].name)) {
            return static_cast<std::uint8_t>(i);
        }
    }
    return std::nullopt;
}

std::string resolution_names() {
    std::string names;
    for (const ResolutionEntry& entry : kResolutionTable) {
        names += names.empty() ? "" : ", ";
        names += entry.name;
    }
    return names;
}

int layout_windows(int layout_index) {
    const auto windows = window_count_of_layout(layout_index);
    return windows ? *windows : 0;
}

std::optional<std::uint8_t> layout_of_windows(long long windows) {
    // The range is tested before narrowing to int. With a 32-bit int, 4294967300 would otherwise
    // become 4 and match a real layout.
    if (windows < 0 || windows > 255) {
        return std::nullopt;
    }
    return layout_of_window_count(static_cast<int>(windows));
}

std::string layout_window_counts() {
    std::string counts;
    for (const LayoutEntry& entry : kLayoutTable) {
        counts += counts.empty() ? "" : ", ";
        counts += std::to_string(entry.windows);
    }
    return counts;
}

const char* on_off_text(int value) {
    return value != 0 ? "on" : "off";
}

std::string quoted(std::u16string_view text) {
    // A control character a unit already holds is written as \uXXXX: a line end
    // or a tab inside a label would break the one-item-per-line output.
    std::string out = "\"";
    // The loop has no step of its own: next_code_point moves `at` past one whole code point, so a
    // surrogate pair is copied in one piece.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        const char32_t code_point = next_code_point(text, at);
        if (is_label_control(code_point)) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(code_point));
            out += escaped;
        } else {
            out += utf16_to_utf8(text.substr(start, at - start));
        }
    }
    return out + "\"";
}

}  // namespace kv::backup
