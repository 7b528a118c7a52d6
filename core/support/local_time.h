#pragma once

#include <ctime>

namespace kv {

// The calendar fields of `seconds` in the machine's time zone; all zero when the
// C library cannot convert it. Thread-safe, unlike std::localtime.
std::tm local_time(std::time_t seconds);

}  // namespace kv
