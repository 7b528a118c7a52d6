#!/usr/bin/env bash
# Builds the two .deb packages (korvelin-cli: the tool and the simulator;
# korvelin-matrix-control: the panel), checks what they hold and declare
# (tests/packaging/deb_check.sh), installs them on this machine with apt-get,
# the tool's first and alone, and starts the installed panel on a virtual
# display until its window shows; then closes it with its own "x" button.
#
#   bash scripts/check-package.sh [--keep]    # --keep leaves the packages installed
#
# Needs root (or sudo) for apt-get.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

keep=0
[ "${1:-}" = "--keep" ] && keep=1
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

fail() {
  echo "check-package: $*" >&2
  exit 1
}

xvfb_pid=""
work=""
installed=0
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "$work" ] && rm -rf "$work"
  if [ $installed -eq 1 ] && [ $keep -eq 0 ]; then
    "${sudo_cmd[@]}" apt-get remove -y -q korvelin-matrix-control korvelin-cli >/dev/null || true
  fi
  return 0
}
trap cleanup EXIT

scripts/install-deps.sh

build="${KV_PACKAGE_BUILD_DIR:-build-package}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
cli_deb="$(ls "$build"/korvelin-cli_*.deb)"
deb="$(ls "$build"/korvelin-matrix-control_*.deb)"
if [ ! -f "$cli_deb" ] || [ ! -f "$deb" ]; then
  fail "cpack made no korvelin-cli and korvelin-matrix-control packages"
fi
echo "packages: $cli_deb $deb"

# What they hold and declare, the manual pages and the completion.
bash tests/packaging/deb_check.sh "$build" >"$build/deb_check.log" ||
  { cat "$build/deb_check.log" >&2; fail "the packages are not as they should be"; }
echo "contents and depends: as tests/packaging/deb_check.sh wants"

# The desktop entry names the program and the icon the package installs.
entry="$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/applications/korvelin-panel.desktop)"
grep -qx 'Exec=korvelin-panel' <<<"$entry" || fail "the desktop entry does not start korvelin-panel"
grep -qx 'Icon=korvelin-panel' <<<"$entry" || fail "the desktop entry names another icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate <(echo "$entry") || fail "the desktop entry does not validate"
fi

# Installed as an operator would install them: the tool alone first (it needs no
# window system), then the panel.
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends \
  "$(realpath "$cli_deb")" >/dev/null
installed=1
dpkg-query -W -f='${Status}\n' korvelin-cli | grep -q 'install ok installed' ||
  fail "apt-get did not install korvelin-cli"
/usr/bin/korvelin-cli --help >/dev/null || fail "the installed korvelin-cli does not run"
/usr/bin/korvelin-sim --help >/dev/null || fail "the installed korvelin-sim does not run"
man -w korvelin-cli >/dev/null 2>&1 || ! command -v man >/dev/null ||
  fail "man does not find the installed korvelin-cli page"
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends \
  "$(realpath "$deb")" >/dev/null
dpkg-query -W -f='${Status}\n' korvelin-matrix-control | grep -q 'install ok installed' ||
  fail "apt-get did not install the package"
/usr/bin/korvelin-panel --help >/dev/null || fail "the installed korvelin-panel --help does not answer"

# The installed panel shows its window on a display of its own.
display=""
for n in $(seq 150 199); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || fail "no free X display number"
work="$(mktemp -d)"
Xvfb "$display" -screen 0 1920x1080x24 -dpi 96 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
export XDG_RUNTIME_DIR="$work/xdg"
mkdir -m 700 "$XDG_RUNTIME_DIR"

start_panel() {  # args...: starts the installed panel, waits for its window, closes it with "x"
  /usr/bin/korvelin-panel "$@" >"$work/panel.log" 2>&1 &
  local pid=$! id="" status=0
  for _ in $(seq 150); do
    id="$(xdotool search --onlyvisible --name '^KORVELIN Matrix Control$' 2>/dev/null | head -n1 || true)"
    [ -n "$id" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$id" ]; then
    kill "$pid" 2>/dev/null || true
    cat "$work/panel.log" >&2
    fail "the installed panel ($*) showed no window"
  fi
  echo "window: $(xwininfo -id "$id" | sed -n 's/^xwininfo: //p; s/^ *\(Width\|Height\): */\1 /p' | tr '\n' ' ')"
  sleep 1
  xdotool mousemove 1260 17 click 1   # the window's own "x"
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    fail "the installed panel ($*) did not end on its x button"
  fi
  wait "$pid" || status=$?
  [ $status -eq 0 ] || fail "the installed panel ($*) ended with status $status"
}

start_panel
start_panel --demo
echo "check-package: the packages install and the panel starts and ends (plain and --demo)"
