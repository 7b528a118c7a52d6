/*
 * Builds the path from char8_t text, which std::filesystem::path reads as UTF-8.
 */
#include "support/file_path.h"

namespace kv {

std::filesystem::path file_path(const std::string& utf8_name) {
    return std::filesystem::path(std::u8string(utf8_name.begin(), utf8_name.end()));
}

}  // namespace kv
