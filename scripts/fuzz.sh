#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one for a number of seconds.
#   scripts/fuzz.sh [SECONDS] [TARGET]      (defaults: 60, fuzz_stream_bag)
# Targets: fuzz_stream_bag (object reader), fuzz_stream_dump (dump walker),
# fuzz_json_bag (JSON reader).
# The seed corpus is made by fuzz/make_seeds from the real persistence code;
# what the fuzzer learns goes to fuzz/corpus-work/TARGET, findings to fuzz/out.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN="${1:-60}"
TARGET="${2:-fuzz_stream_bag}"

bash scripts/install-deps.sh >/dev/null
cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_COMPILER_LAUNCHER="$(command -v ccache || true)" >/dev/null
cmake --build build-fuzz -j2 --target "$TARGET" make_seeds

SEEDS=build-fuzz/seeds
rm -rf "$SEEDS" && mkdir -p "$SEEDS"
build-fuzz/make_seeds "$SEEDS"
WORK="fuzz/corpus-work/$TARGET"
mkdir -p "$WORK" fuzz/out

echo "fuzz: running $TARGET for $SECONDS_TO_RUN s"
build-fuzz/"$TARGET" "$WORK" "$SEEDS" \
  -max_total_time="$SECONDS_TO_RUN" -timeout=10 -rss_limit_mb=1024 -max_len=65536 \
  -artifact_prefix=fuzz/out/ -print_final_stats=1
