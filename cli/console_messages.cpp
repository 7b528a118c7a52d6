/*
 * Writes operator messages to standard error and keeps the latest error's text; a notice leaves it
 * untouched.
 */
#include "console_messages.h"

#include <cstdio>

namespace kv::cli {

void ConsoleMessages::error(const std::string& text, MessageButtons) {
    last_error = text;
    std::fprintf(stderr, "Err: %s\n", text.c_str());
}

void ConsoleMessages::notice(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace kv::cli
