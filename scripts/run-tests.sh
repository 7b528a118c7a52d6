#!/usr/bin/env bash
# Installs what is missing, builds everything twice (plain, and with
# AddressSanitizer + UndefinedBehaviorSanitizer) and runs every test in both.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

scripts/install-deps.sh

jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen

status=0
for variant in plain asan; do
  dir="build-test-$variant"
  sanitize=OFF
  [ "$variant" = asan ] && sanitize=ON
  echo "=== $variant build ==="
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE="$sanitize" >/dev/null
  cmake --build "$dir" -j"$jobs"
  echo "=== $variant tests ==="
  if ! ctest --test-dir "$dir" --output-on-failure --timeout 300; then
    status=1
  fi
done
exit $status
