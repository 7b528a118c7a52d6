#include "support/local_time.h"

namespace kv {

std::tm local_time(std::time_t seconds) {
    std::tm local{};
#if defined(_WIN32)
    // The C runtime's reentrant form takes its arguments the other way round.
    if (localtime_s(&local, &seconds) != 0) {
        return std::tm{};
    }
#else
    if (localtime_r(&seconds, &local) == nullptr) {
        return std::tm{};
    }
#endif
    return local;
}

}  // namespace kv
