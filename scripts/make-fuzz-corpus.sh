#!/usr/bin/env bash
# Rewrites the fuzz targets' seed corpus (tests/fuzz/corpus/<target>/) from the
# panel's and the simulator's own frame and text builders. Run it after changing
# a builder or a target's input layout; the fuzz build's test fuzz_corpus_current
# fails until then. Needs clang (the fuzz build).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
cmake -S . -B build-fuzz -G Ninja -DKV_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz --target kv_fuzz_corpus >/dev/null
build-fuzz/tests/fuzz/kv_fuzz_corpus --write tests/fuzz/corpus
