#!/usr/bin/env bash
# Installs what is missing, builds everything twice (plain, and with
# AddressSanitizer + UndefinedBehaviorSanitizer) and runs every test in both,
# then builds the fuzz targets (clang, libFuzzer) and runs each over its seed
# corpus and a few seconds more, then cross-compiles the core and its Qt-free
# tests for Windows and runs them under wine64. Ends with the time each build
# and each test run took. Any failing test or fuzz finding fails the command.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

scripts/install-deps.sh

jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen

# Line tables are enough for a failing test's backtrace and cost far less to
# compile and link than full debug information. Tests run side by side: each
# takes free ports of its own (tests/support/udp_ports.h) and its own pseudo-
# terminals; the namespace test, which uses the real port 7000, runs alone.
common=(-G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1)

status=0
report=()
elapsed() { echo $(($(date +%s) - $1)); }

# build <label> <dir> <cmake options...>
build() {
  local label="$1" dir="$2" t0
  shift 2
  echo "=== $label build ==="
  t0=$(date +%s)
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  report+=("$(printf '%-7s build %5s s' "$label" "$(elapsed "$t0")")")
}

# run_tests <label> <dir> <ctest options...>
run_tests() {
  local label="$1" dir="$2" t0 result=passed
  shift 2
  echo "=== $label tests ==="
  t0=$(date +%s)
  if ! ctest --test-dir "$dir" --output-on-failure --timeout 300 "$@"; then
    status=1
    result=FAILED
  fi
  report+=("$(printf '%-7s tests %5s s  %s' "$label" "$(elapsed "$t0")" "$result")")
}

start=$(date +%s)
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"

build plain build-test-plain "${common[@]}" -DKV_SANITIZE=OFF
run_tests plain build-test-plain -j"$jobs"

build asan build-test-asan "${common[@]}" -DKV_SANITIZE=ON
run_tests asan build-test-asan -j"$jobs"

# The fuzz targets build the core and the simulator only, without Qt.
build fuzz build-test-fuzz -G Ninja -DKV_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
run_tests fuzz build-test-fuzz -j"$jobs"

# The core on Windows: mingw-w64 builds it and its Qt-free tests as static .exe
# files, ctest runs them under wine64 (the first start makes the wine prefix in
# the build folder). Neither optimised nor with debug information: this step's
# time is mostly compiling.
build windows build-test-windows -G Ninja -DKV_CORE_ONLY=ON -DCMAKE_BUILD_TYPE= \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
run_tests windows build-test-windows -j"$jobs"

echo
echo "=== times (load average before: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg); $jobs cores) ==="
printf '%s\n' "${report[@]}"
echo "total         $(elapsed "$start") s"
exit $status
