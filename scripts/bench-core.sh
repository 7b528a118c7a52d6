#!/usr/bin/env bash
# The codec, wait and latency benchmarks, each beside its reference from the
# same run. Builds a Release tree of the core, the transports and the
# benchmarks (no panel, no tests) in build-bench unless one is given.
#
#   bash scripts/bench-core.sh [build-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-bench}
if [[ ! -x $build/bench/kv_bench_codec ]]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_UI=OFF \
    -DKV_BUILD_TESTS=OFF -DKV_BUILD_BENCHMARKS=ON >/dev/null
  cmake --build "$build" -j2 >/dev/null
fi

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== codec (Google Benchmark; ratio = time of the code / time of its reference)"
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$build/bench/kv_bench_codec" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=json --benchmark_out="$json" --benchmark_out_format=json >/dev/null
python3 - "$json" <<'PY'
import json, sys
runs = {b["run_name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]
        if b.get("aggregate_name") == "median"}
pairs = [("BM_FrameBuildAndSum", "BM_Ref_VectorCopyAndSum", "frame built and summed"),
         ("BM_FindFrameFull1024", "BM_Ref_ScanForSync1024", "find_frame, full 1024-byte buffer"),
         ("BM_ApplyAllDataReply", "BM_Ref_CopyAndSumReply", "get-all-data reply parsed and applied")]
for code, ref, what in pairs:
    c, r = runs[code], runs[ref]
    per_s = 1e9 / c["cpu_time"] if c["time_unit"] == "ns" else float("nan")
    print(f"{what:40s} {c['cpu_time']:9.1f} {c['time_unit']}  ({per_s:,.0f}/s)   "
          f"reference {r['cpu_time']:8.1f} {r['time_unit']}   ratio {c['cpu_time'] / r['cpu_time']:6.1f}x")
PY
echo "== CPU while waiting"
"$build/bench/kv_bench_wait_cpu"
echo "== reply to applied state"
"$build/bench/kv_bench_latency"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
