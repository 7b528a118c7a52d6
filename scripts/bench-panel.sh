#!/usr/bin/env bash
# Whole-process figures of the panel, each against a bare Qt window (or a
# spinning loop) measured in the same run, since the machine is shared:
#   - launch to first painted window, median of N launches of each;
#   - peak resident memory (/usr/bin/time -v) after opening every page and tab;
#   - CPU time of the idle panel over 10 s, beside a shell loop that spins.
# Needs a build configured with -DKV_BUILD_BENCHMARKS=ON (target kv_bench_panel).
#
#   bash scripts/bench-panel.sh [build-dir] [launches]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
launches=${2:-9}
bench=$build/bench/kv_bench_panel
panel=$build/ui/korvelin-panel
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }
for program in "$bench" "$panel"; do
  [[ -x $program ]] || { echo "missing $program (cmake -DKV_BUILD_BENCHMARKS=ON, then build)" >&2; exit 1; }
done

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
trap 'rm -rf "$runtime"' EXIT

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
first_paint_ms() {
  KV_BENCH_LAUNCH_NS=$(date +%s%N) "$bench" "$1" | sed -n 's/^first paint \(.*\) ms$/\1/p'
}
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"

# Launches alternate so a change in the machine's load hits both alike.
bare_runs=() panel_runs=()
for ((i = 0; i < launches; i++)); do
  bare_runs+=("$(first_paint_ms bare)")
  panel_runs+=("$(first_paint_ms panel)")
done
bare=$(printf '%s\n' "${bare_runs[@]}" | median)
shown=$(printf '%s\n' "${panel_runs[@]}" | median)
echo "first paint: panel $shown ms, bare window $bare ms, ratio $(awk -v a="$shown" -v b="$bare" 'BEGIN{printf "%.2f", a/b}') (median of $launches)"

peak_kib() { /usr/bin/time -v "$bench" "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ {print $2}'; }
bare_kib=$(peak_kib bare)
panel_kib=$(peak_kib panel --pages)
echo "peak RSS: panel with every page and tab $panel_kib KiB, bare window $bare_kib KiB, ratio $(awk -v a="$panel_kib" -v b="$bare_kib" 'BEGIN{printf "%.2f", a/b}')"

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
