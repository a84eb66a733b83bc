#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one for a number of seconds.
#   scripts/fuzz.sh [SECONDS] [TARGET]      (defaults: 60, fuzz_stream_bag)
# Targets: fuzz_stream_bag (object reader), fuzz_stream_dump (dump walker),
# fuzz_json_bag (JSON reader), fuzz_wave_file (.psw wave files, with frames of
# the effect they describe), fuzz_project (whole projects and screensaver
# data with every registered class).
# The byte-format targets build in build-fuzz from the Qt-free libraries
# alone (NOCTEVA_QT_FREE_CORE); fuzz_project needs the model and the sequence
# classes, so it builds in build-fuzz-qt with the core and Qt.
# The seed corpus is made by fuzz/make_seeds from the real code (the demo
# project joins the seeds of fuzz_project); what the fuzzer learns goes to
# fuzz/corpus-work/TARGET, findings to fuzz/out.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN="${1:-60}"
TARGET="${2:-fuzz_stream_bag}"

bash scripts/install-deps.sh >/dev/null
COMMON=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++
  -DCMAKE_CXX_COMPILER_LAUNCHER="$(command -v ccache || true)"
  -DNOCTEVA_FUZZ=ON -DNOCTEVA_BUILD_TESTS=OFF)
if [ "$TARGET" = fuzz_project ]; then
  BUILD=build-fuzz-qt
  cmake -S . -B "$BUILD" "${COMMON[@]}" -DNOCTEVA_CORE_ONLY=ON >/dev/null
  MAX_LEN=400000 # the demo project is 354 kB
else
  BUILD=build-fuzz
  cmake -S . -B "$BUILD" "${COMMON[@]}" -DNOCTEVA_QT_FREE_CORE=ON >/dev/null
  MAX_LEN=65536
fi
cmake --build "$BUILD" -j2 --target "$TARGET" make_seeds

# Working files of what is read (media, fonts) go to a folder of the run's own.
RUN_TMP="$(mktemp -d)"
trap 'rm -rf "$RUN_TMP"' EXIT
export TMPDIR="$RUN_TMP"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"

SEEDS="$BUILD/seeds"
rm -rf "$SEEDS" && mkdir -p "$SEEDS"
"$BUILD/fuzz/make_seeds" "$SEEDS"
[ "$TARGET" = fuzz_project ] && cp data/demo/Demo.psc "$SEEDS/"
WORK="fuzz/corpus-work/$TARGET"
mkdir -p "$WORK" fuzz/out

echo "fuzz: running $TARGET for $SECONDS_TO_RUN s"
"$BUILD/fuzz/$TARGET" "$WORK" "$SEEDS" \
  -max_total_time="$SECONDS_TO_RUN" -timeout=10 -rss_limit_mb=2048 -max_len="$MAX_LEN" \
  -artifact_prefix=fuzz/out/ -print_final_stats=1
