/*
 * Keeps the core's list and status calls as plain data for the commands to read, and sends its
 * messages to stderr.
 */
#include "console_view.h"

#include <cstdio>

namespace kv::cli {

// A position past the end appends, and so does a negative one, which wraps to a huge unsigned
// value.
void ConsoleView::insert_entry(int position, const std::string& text) {
    const auto at = static_cast<std::size_t>(position);
    entries.insert(
        entries.begin() + static_cast<std::ptrdiff_t>(at <= entries.size() ? at : entries.size()),
        text);
}

void ConsoleMessages::error(const std::string& text, MessageButtons) {
    last_error = text;
    std::fprintf(stderr, "Err: %s\n", text.c_str());
}

void ConsoleMessages::notice(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace kv::cli
