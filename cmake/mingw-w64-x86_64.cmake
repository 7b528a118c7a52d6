# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (POSIX threads), and
# runs what it builds under wine64: tests registered with add_test(NAME .. COMMAND
# <target>) go through CMAKE_CROSSCOMPILING_EMULATOR.
#   cmake -S . -B build-windows -DKV_CORE_ONLY=ON \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KV_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KV_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KV_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KV_MINGW_TRIPLE}-windres)

# Libraries and headers come from the mingw sysroot only: the host's /usr/include
# holds Linux's C headers, which must never reach this compiler.
set(CMAKE_FIND_ROOT_PATH /usr/${KV_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# printf and friends follow C99 (%zu, %lld) rather than the old msvcrt's rules.
set(CMAKE_C_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1")
set(CMAKE_CXX_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1")
# Everything static, so an .exe runs without mingw's DLLs beside it; lld links
# the large static test programs several times faster than the GNU linker.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
find_program(KV_MINGW_LLD NAMES ld.lld)
if(KV_MINGW_LLD)
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -fuse-ld=lld")
endif()

# Debian installs the 64-bit loader outside PATH.
find_program(KV_WINE64 NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(KV_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KV_WINE64})
endif()
