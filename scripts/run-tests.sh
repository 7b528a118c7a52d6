#!/usr/bin/env bash
# Installs what is missing (its time is printed apart), then:
#  - checked: clang builds everything once with AddressSanitizer,
#    UndefinedBehaviorSanitizer and the fuzzer's coverage, runs every test there,
#    and every fuzz target (linked against the same objects) over its seed corpus
#    and a few seconds more;
#  - product: GCC compiles the product as the .deb is built, with the one test
#    that must run without instrumentation: the window's memory over a thousand
#    actions, which AddressSanitizer's quarantine would hide;
#  - packages: CPack makes the two .deb packages of the product build and
#    tests/packaging/deb_check.sh checks them;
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

# build <preset>: configures and builds one of CMakePresets.json's builds.
build() {
  local preset="$1" t0
  echo "=== $preset build ==="
  t0=$(date +%s)
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  report+=("$(printf '%-8s build %5s s' "$preset" "$(elapsed "$t0")")")
}

# run_tests <preset> <ctest options...>
run_tests() {
  local preset="$1" t0 result=passed
  shift
  echo "=== $preset tests ==="
  t0=$(date +%s)
  if ! ctest --preset "$preset" "$@"; then
    status=1
    result=FAILED
  fi
  report+=("$(printf '%-8s tests %5s s  %s' "$preset" "$(elapsed "$t0")" "$result")")
}

start=$(date +%s)
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"

# Line tables are enough for a failing test's backtrace and cost far less to
# compile and link than full debug information.
build checked
run_tests checked -j"$test_jobs"

# GCC, as the package is built: the programs, and the memory check that needs a
# build without AddressSanitizer.
build product
run_tests product

# The two .deb packages made from the product build's programs, checked without
# installing them: what each holds and declares (the tool's package without
# Widgets or fonts), the manual pages and the bash completion.
check_packages() {
  local dir="$root/build-test-product" t0 result=passed
  echo "=== packages ==="
  t0=$(date +%s)
  rm -f "$dir"/*.deb
  if ! (cd "$dir" && cpack -G DEB >/dev/null) || ! bash tests/packaging/deb_check.sh "$dir"; then
    status=1
    result=FAILED
  fi
  report+=("$(printf '%-8s check %5s s  %s' packages "$(elapsed "$t0")" "$result")")
}
check_packages

# The core on Windows: mingw-w64 builds it and its Qt-free tests as static .exe
# files, ctest runs them under wine64 (the first start makes the wine prefix in
# the build folder). Neither optimised nor with debug information: this step's
# time is mostly compiling.
build windows
run_tests windows -j"$test_jobs"

echo
echo "=== times (load average before: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg); $jobs cores) ==="
printf 'install        %5s s (not counted below)\n' "$install_time"
printf '%s\n' "${report[@]}"
echo "total          $(elapsed "$start") s"
exit $status
