#!/usr/bin/env bash
# Installs what is missing (its time is printed apart), then:
#  - checked: clang builds everything once with AddressSanitizer,
#    UndefinedBehaviorSanitizer and the fuzzer's coverage, runs every test there,
#    and every fuzz target (linked against the same objects) over its seed corpus
#    and a few seconds more;
#  - product: GCC compiles the product as the .deb is built, with the one test
#    that must run without instrumentation: the window's memory over a thousand
#    actions, which AddressSanitizer's quarantine would hide;
#  - windows: mingw-w64 cross-compiles the core and its Qt-free tests for Windows
#    and runs them under wine64.
# Ends with the time of each step. Any failing test or fuzz finding fails the
# command.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

elapsed() { echo $(($(date +%s) - $1)); }

t_install=$(date +%s)
scripts/install-deps.sh
install_time=$(elapsed "$t_install")

jobs="$(nproc)"
# Most tests wait on sockets, pseudo-terminals and timers rather than compute:
# two per core keep the cores busy. Each takes free ports of its own
# (tests/support/udp_ports.h) and its own pseudo-terminals; the namespace test,
# which uses the real port 7000, runs alone.
test_jobs=$((jobs * 2))
export QT_QPA_PLATFORM=offscreen

status=0
report=()

# build <label> <dir> <cmake options...> [-- <targets...>]
build() {
  local label="$1" dir="$2" t0 options=() targets=()
  shift 2
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    options+=("$1")
    shift
  done
  [ $# -gt 0 ] && shift && targets=("$@")
  echo "=== $label build ==="
  t0=$(date +%s)
  cmake -S . -B "$dir" "${options[@]}" >/dev/null
  if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$dir" -j"$jobs" --target "${targets[@]}"
  else
    cmake --build "$dir" -j"$jobs"
  fi
  report+=("$(printf '%-8s build %5s s' "$label" "$(elapsed "$t0")")")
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
  report+=("$(printf '%-8s tests %5s s  %s' "$label" "$(elapsed "$t0")" "$result")")
}

start=$(date +%s)
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"

# Line tables are enough for a failing test's backtrace and cost far less to
# compile and link than full debug information.
build checked build-test-checked -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DCMAKE_CXX_COMPILER=clang++ -DKV_SANITIZE=ON -DKV_FUZZ_TARGETS=ON
run_tests checked build-test-checked -j"$test_jobs"

# GCC, as the package is built: the programs, and the memory check that needs a
# build without AddressSanitizer.
build product build-test-product -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g0 \
  -DCMAKE_CXX_COMPILER=g++ -- korvelin-panel korvelin-cli korvelin-sim test_stress_actions
run_tests product build-test-product -R '^test_stress_actions$'

# The core on Windows: mingw-w64 builds it and its Qt-free tests as static .exe
# files, ctest runs them under wine64 (the first start makes the wine prefix in
# the build folder). Neither optimised nor with debug information: this step's
# time is mostly compiling.
build windows build-test-windows -G Ninja -DKV_CORE_ONLY=ON -DCMAKE_BUILD_TYPE= \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
run_tests windows build-test-windows -j"$test_jobs"

echo
echo "=== times (load average before: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg); $jobs cores) ==="
printf 'install        %5s s (not counted below)\n' "$install_time"
printf '%s\n' "${report[@]}"
echo "total          $(elapsed "$start") s"
exit $status
