#pragma once

#include <string>
#include <string_view>

namespace kv {

// Small text rules for what the operator types. Bytes of 0x80 and above (the
// rest of a UTF-8 character) are never blanks, digits or letters here.

bool is_blank(char c);
std::string_view trim_blanks(std::string_view text);
// A-Z lowered, every other byte as it is.
std::string ascii_lower(std::string_view text);
bool is_all_digits(std::string_view text);

// The decimal number `text` holds (digits only, leading zeros allowed), or -1
// when it holds anything else or more than fits a small count.
int small_number(std::string_view text);

}  // namespace kv
