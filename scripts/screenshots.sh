#!/usr/bin/env bash
# Makes the README's pictures: starts the panel with simulated devices on a
# virtual display under a real window manager (openbox on Xvfb), drives it as
# an operator would (pointer and keys through xdotool) and writes one PNG per
# page to docs/screenshots/.
#
#   bash scripts/screenshots.sh [page...]     # default: every page below, in order
#
# Each page is a function `page_<name>` that takes the panel from where the
# previous page left it to the view it grabs. To add a page, write its function
# and put its name in `pages`. Positions are the panel's 96-dpi design pixels.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

pages=(main matrix configure multiviewer-control multiviewer-umd multiviewer-color
       multiviewer-settings traffic-log)
[ $# -gt 0 ] && pages=("$@")

out="$root/docs/screenshots"
build="${KV_BUILD_DIR:-build}"
panel="$build/ui/korvelin-panel"

scripts/install-deps.sh
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target korvelin-panel -j"$(nproc)"
mkdir -p "$out"

work="$(mktemp -d)"
pids=()
cleanup() {
  local status=$?
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ $status -ne 0 ] && [ -f "$work/panel.log" ]; then
    echo "--- the panel's output:" >&2
    cat "$work/panel.log" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own, so a running X server or another run is left alone.
display=""
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display number" >&2; exit 1; }
Xvfb "$display" -screen 0 1920x1080x24 -dpi 96 -nolisten tcp -noreset >/dev/null 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
pids+=($!)
# The panel must come up under the window manager, not before it.
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
sleep 1
export XDG_RUNTIME_DIR="$work/xdg"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# The same fonts and look on every machine: no desktop theme, Qt's own style.
export QT_QPA_PLATFORMTHEME=""

"$panel" --demo >"$work/panel.log" 2>&1 &
panel_pid=$!
pids+=("$panel_pid")

window_id() {  # exact title -> X window id, waiting up to 10 s for it to show
  local id=""
  for _ in $(seq 100); do
    id="$(xdotool search --onlyvisible --name "^$1\$" | head -n1 || true)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "no window titled '$1'" >&2
  return 1
}

click() {  # x y: a left click at screen position (x, y), then the pointer out of the way
  xdotool mousemove "$1" "$2" click 1
  sleep 0.4
  xdotool mousemove 1900 1070
  sleep 0.2
}

grab() {  # window-title file: the window with the frame the window manager gave it
  local id left right top bottom geometry x y w h
  id="$(window_id "$1")"
  sleep 0.5
  read -r left right top bottom < <(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null |
    sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\).*/\1 \2 \3 \4/p')
  geometry="$(xwininfo -id "$id")"
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$geometry")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$geometry")
  w=$(sed -n 's/.*Width: *//p' <<<"$geometry")
  h=$(sed -n 's/.*Height: *//p' <<<"$geometry")
  left=${left:-0} right=${right:-0} top=${top:-0} bottom=${bottom:-0}
  import -window root -crop "$((w + left + right))x$((h + top + bottom))+$((x - left))+$((y - top))" \
    +repage "$out/$2.png"
  echo "wrote docs/screenshots/$2.png"
}

main_title="KORVELIN Matrix Control"

page_main() {
  window_id "$main_title" >/dev/null
  grab "$main_title" main-window
}

page_matrix() {
  click 477 114                 # SCANNING: the four switchers answer, the first one's page opens
  sleep 3
  click 266 298                 # INPUT 3
  for x in 130 334 606; do      # OUTPUT 1, 4 and 8
    click "$x" 448
  done
  click 924 567                 # APPLY
  grab "$main_title" matrix
}

page_configure() {
  click 620 114                 # SETTING
  window_id Configure >/dev/null
  click 610 146                 # Connection Mode: choose Serial Port with the keyboard
  xdotool key Up Return
  sleep 0.3
  grab Configure configure
}

open_multiviewer() {  # connects the multiviewer's serial line and scans it, once
  [ -n "${multiviewer_open:-}" ] && return 0
  if ! xdotool search --onlyvisible --name '^Configure$' >/dev/null 2>&1; then
    page_configure
  fi
  click 617 385                 # CONNECT (the demo's line is the port list's entry)
  # The window manager's close box, at the right end of the dialog's title bar.
  local geometry x y w
  geometry="$(xwininfo -id "$(window_id Configure)")"
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$geometry")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$geometry")
  w=$(sed -n 's/.*Width: *//p' <<<"$geometry")
  click $((x + w - 10)) $((y - 10))
  click 477 114                 # SCANNING over the serial line: the multiviewer's page opens
  sleep 2
  multiviewer_open=1
}

tab() {  # x: a multiviewer tab, in the page frame at (20, 160)
  open_multiviewer
  click "$1" 222
  sleep 1
}

page_multiviewer-control() { tab 808; grab "$main_title" multiviewer-control; }
page_multiviewer-umd() { tab 880; grab "$main_title" multiviewer-umd; }
page_multiviewer-color() { tab 968; grab "$main_title" multiviewer-color; }
page_multiviewer-settings() { tab 1058; grab "$main_title" multiviewer-settings; }

page_traffic-log() {
  xdotool windowactivate --sync "$(window_id "$main_title")"
  xdotool key ctrl+shift+t      # the log records from the moment it opens
  window_id "Traffic log" >/dev/null
  xdotool windowactivate --sync "$(window_id "$main_title")"
  tab 808                       # the layout tab reads the multiviewer back over its line
  click 477 114                 # SCANNING over the serial line
  sleep 2
  xdotool windowactivate --sync "$(window_id "Traffic log")"
  grab "Traffic log" traffic-log
}

for page in "${pages[@]}"; do
  "page_$page"
  kill -0 "$panel_pid" 2>/dev/null || { echo "the panel ended early:" >&2; cat "$work/panel.log" >&2; exit 1; }
done
