#!/usr/bin/env bash
# Builds the benchmarks in a Release tree (build-bench) and runs them; ends
# with a table of every kernel as a ratio to memcpy of the same frame and,
# where a library does the same work, to that library. Extra arguments go to
# Google Benchmark (e.g. --benchmark_filter=Blend).
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS="${JOBS:-2}"

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DNOCTEVA_BUILD_BENCH=ON \
  -DNOCTEVA_BUILD_TESTS=OFF -DNOCTEVA_CORE_ONLY=ON >/dev/null
cmake --build build-bench -j"$JOBS" --target graphics_bench
exec build-bench/bench/graphics_bench --benchmark_min_time=0.3 "$@"
