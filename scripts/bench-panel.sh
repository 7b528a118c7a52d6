#!/usr/bin/env bash
# Whole-process figures of the panel, each against reference windows measured in
# the same run, since the machine is shared: a bare Qt window and the same window
# with one line of text (kv_bench_reference bare / text, a program that links Qt
# Widgets alone, started the same way).
#   - launch to first painted window, median of N launches of each, alternating;
#   - resident memory 2 s after start;
#   - peak resident memory (/usr/bin/time -v) after opening every page and tab;
#   - growth over 500 rescans of the multiviewer and over 500 tab changes;
#   - CPU time of the idle panel over 10 s, beside a shell loop that spins.
# Needs a build configured with -DKV_BUILD_BENCHMARKS=ON (target kv_bench_panel;
# kv_first_pixels too for --xvfb).
#
#   bash scripts/bench-panel.sh [--xvfb] [build-dir] [launches]
#
# Default: Qt's offscreen platform, launch timed inside the program up to its
# first paint. --xvfb: a private Xvfb (96 dpi) and Qt's xcb platform, launch
# timed from outside, from process start to the first pixels of the mapped
# window (kv_first_pixels watches the X server's damage reports).
# Pin it to cores kept otherwise idle for the figures, e.g. taskset -c 9,10.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
xvfb=0
if [[ ${1:-} == --xvfb ]]; then
  xvfb=1
  shift
fi
build=${1:-$here/build}
launches=${2:-9}
growth_actions=${KV_BENCH_GROWTH_ACTIONS:-500}
bench=$build/bench/kv_bench_panel
reference=$build/bench/kv_bench_reference
watcher=$build/bench/kv_first_pixels
panel=$build/ui/korvelin-panel
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }
programs=("$bench" "$reference" "$panel")
((xvfb)) && programs+=("$watcher")
for program in "${programs[@]}"; do
  [[ -x $program ]] || { echo "missing $program (cmake -DKV_BUILD_BENCHMARKS=ON, then build)" >&2; exit 1; }
done

runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
server_pid=
cleanup() {
  [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT

if ((xvfb)); then
  display=90
  while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1920x1080x24 -dpi 96 -nolisten tcp -noreset >/dev/null 2>&1 &
  server_pid=$!
  for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$display ]] && break; sleep 0.1; done
  export DISPLAY=:$display QT_QPA_PLATFORM=xcb
  echo "platform: Xvfb :$display at 96 dpi, launch to the first pixels of the mapped window"
else
  export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
  echo "platform: $QT_QPA_PLATFORM, launch to the end of the first paint"
fi

# The program for a kind of window: the panel, or a reference window.
program_of() { if [[ $1 == panel ]]; then echo "$bench"; else echo "$reference"; fi; }
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.2f", a/b}'; }
first_paint_ms() {
  if ((xvfb)); then
    "$watcher" "$(program_of "$1")" "$1" --hold | sed -n 's/^first pixels \(.*\) ms$/\1/p'
  else
    KV_BENCH_LAUNCH_NS=$(date +%s%N) "$(program_of "$1")" "$1" | sed -n 's/^first paint \(.*\) ms$/\1/p'
  fi
}
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Resident size 2 s after the start of a window that stays open.
rss_after_2s_kib() {
  "$(program_of "$1")" "$1" --hold >/dev/null 2>&1 &
  local pid=$!
  sleep 2
  local kib
  kib=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$kib"
}
peak_kib() { /usr/bin/time -v "$(program_of "$1")" "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ {print $2}'; }

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"

# Launches alternate so a change in the machine's load hits all three alike.
bare_runs=() text_runs=() panel_runs=()
for ((i = 0; i < launches; i++)); do
  bare_runs+=("$(first_paint_ms bare)")
  text_runs+=("$(first_paint_ms text)")
  panel_runs+=("$(first_paint_ms panel)")
done
bare=$(printf '%s\n' "${bare_runs[@]}" | median)
text=$(printf '%s\n' "${text_runs[@]}" | median)
shown=$(printf '%s\n' "${panel_runs[@]}" | median)
echo "first paint (median of $launches): panel $shown ms, text window $text ms, bare window $bare ms;" \
  "panel / text $(ratio "$shown" "$text"), panel / bare $(ratio "$shown" "$bare")"

bare_runs=() text_runs=() panel_runs=()
for ((i = 0; i < 3; i++)); do
  bare_runs+=("$(rss_after_2s_kib bare)")
  text_runs+=("$(rss_after_2s_kib text)")
  panel_runs+=("$(rss_after_2s_kib panel)")
done
bare_kib=$(printf '%s\n' "${bare_runs[@]}" | median)
text_kib=$(printf '%s\n' "${text_runs[@]}" | median)
panel_kib=$(printf '%s\n' "${panel_runs[@]}" | median)
echo "RSS 2 s after start (median of 3): panel $panel_kib KiB, text window $text_kib KiB," \
  "bare window $bare_kib KiB; panel / bare $(ratio "$panel_kib" "$bare_kib")," \
  "panel / text $(ratio "$panel_kib" "$text_kib")"

bare_kib=$(peak_kib bare)
text_kib=$(peak_kib text)
panel_kib=$(peak_kib panel --pages)
echo "peak RSS: panel with every page and tab $panel_kib KiB, text window $text_kib KiB," \
  "bare window $bare_kib KiB; panel / bare $(ratio "$panel_kib" "$bare_kib")"

# Each rescan makes the multiviewer's page anew; each tab change its sub-page.
if ((growth_actions > 50)); then
  "$bench" panel --rescans "$growth_actions" | grep '^rescans'
  "$bench" panel --tabs "$growth_actions" | grep '^tab changes'
fi

# The idle panel and a spinning loop over the same 10 s.
"$panel" >/dev/null 2>&1 &
panel_pid=$!
sleep 2
bash -c 'while :; do :; done' &
spin_pid=$!
hz=$(getconf CLK_TCK)
p0=$(ticks "$panel_pid") s0=$(ticks "$spin_pid")
sleep 10
p1=$(ticks "$panel_pid") s1=$(ticks "$spin_pid")
kill "$spin_pid" "$panel_pid"
wait "$spin_pid" "$panel_pid" 2>/dev/null || true
awk -v p=$((p1 - p0)) -v s=$((s1 - s0)) -v hz="$hz" 'BEGIN {
  printf "idle 10 s: panel %.2f s CPU (%.3f %% of a core), spinning loop %.2f s CPU (%.1f %%)\n",
         p / hz, 100 * p / hz / 10, s / hz, 100 * s / hz / 10 }'
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
