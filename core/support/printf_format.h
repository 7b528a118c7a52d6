#pragma once

// Marks a function taking a printf format and its arguments, so the compiler
// checks every call. With MinGW, plain "printf" means the old Microsoft rules
// (no %zu, no %lld); the build uses the C99 functions there, checked as
// "gnu_printf".
#if defined(__MINGW32__)
#define KV_PRINTF_FORMAT(format_index, first_argument) \
    __attribute__((format(gnu_printf, format_index, first_argument)))
#else
#define KV_PRINTF_FORMAT(format_index, first_argument) \
    __attribute__((format(printf, format_index, first_argument)))
#endif
