#pragma once

#include <filesystem>
#include <string>

namespace kv {

// The path named by a UTF-8 file name, as the panel hands them to the core. A
// std::string opens a file in the system's narrow encoding, which on Windows is
// an ANSI code page rather than UTF-8; on Linux both are the same bytes.
std::filesystem::path file_path(const std::string& utf8_name);

}  // namespace kv
