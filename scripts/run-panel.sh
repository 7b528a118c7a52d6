#!/usr/bin/env bash
# Installs what is missing, builds the panel and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_BUILD_TESTS=OFF >/dev/null
cmake --build build --target korvelin-panel -j"$(nproc)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting the panel on a virtual X display :99 (Xvfb)."
  Xvfb :99 -screen 0 1920x1080x24 -dpi 96 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
  export DISPLAY=:99
  sleep 1
fi

# Without hardware the panel talks to simulated devices on this machine;
# `--hardware` talks to the real LAN and serial ports instead.
args=(--demo)
if [ "${1:-}" = "--hardware" ]; then
  args=()
  shift
fi

exec_status=0
build/ui/korvelin-panel "${args[@]}" "$@" || exec_status=$?
exit $exec_status
