#!/usr/bin/env bash
# Runs the fuzz targets for as long as asked and prints, per target, the
# executions per second and the total executions (a Markdown table, as
# RELIABILITY.md quotes it). Each target starts from its committed seeds and
# from what earlier long runs kept (build-fuzz/fuzz-long/<target>/found).
# Exits 1 when any target finds something; the input that did it is kept in
# build-fuzz/fuzz-long/<target>/artifacts and named in the output.
#
# usage: scripts/fuzz-long.sh [-t seconds per target] [-j targets at once] [target...]
#        (defaults: 300 seconds, one at a time, every target)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

seconds=300
parallel=1
while getopts "t:j:" opt; do
  case "$opt" in
    t) seconds="$OPTARG" ;;
    j) parallel="$OPTARG" ;;
    *) sed -n '2,11p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

build="build-fuzz"
cmake -S . -B "$build" -G Ninja -DKV_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$build"/tests/fuzz/fuzz_*; do
    targets+=("$(basename "$exe" | sed 's/^fuzz_//')")
  done
fi

run_one() {
  local name="$1" work="$build/fuzz-long/$1"
  # Only this run's findings count; what it learnt in "found" stays for the next.
  rm -rf "$work/artifacts"
  mkdir -p "$work/found" "$work/artifacts"
  "$build/tests/fuzz/fuzz_$name" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
    "$work/found" "tests/fuzz/corpus/$name" >"$work/last.log" 2>&1
}

echo "Fuzzing ${#targets[@]} targets for $seconds s each, $parallel at a time; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
pids=()
for name in "${targets[@]}"; do
  run_one "$name" &
  pids+=("$!")
  if [ ${#pids[@]} -ge "$parallel" ]; then
    wait "${pids[0]}" || true
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || true; done

status=0
echo
echo "| Target | Seconds | Executions | Executions per second | Corpus entries | Findings |"
echo "|---|---|---|---|---|---|"
for name in "${targets[@]}"; do
  log="$build/fuzz-long/$name/last.log"
  stat() { sed -n "s/^stat::$1: *//p" "$log" | tail -1; }
  corpus="$( (grep -Eo 'corp: [0-9]+' "$log" || true) | tail -1 | cut -d' ' -f2)"
  findings="$(find "$build/fuzz-long/$name/artifacts" -type f | wc -l)"
  [ "$findings" -eq 0 ] || status=1
  printf '| %s | %s | %s | %s | %s | %s |\n' "$name" "$seconds" "$(stat number_of_executed_units)" \
    "$(stat average_exec_per_sec)" "${corpus:-?}" "$findings"
done
echo
echo "Load after: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
if [ "$status" -ne 0 ]; then
  echo "Findings (rerun one with: $build/tests/fuzz/fuzz_<target> <file>):"
  find "$build"/fuzz-long/*/artifacts -type f
fi
exit $status
