#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them for a number of seconds.
#   scripts/fuzz.sh [SECONDS] [TARGET]      (defaults: 60, fuzz_stream_bag)
# Targets: fuzz_stream_bag (object reader), fuzz_stream_dump (dump walker),
# fuzz_json_bag (JSON reader), fuzz_wave_file (.psw wave files, with frames of
# the effect they describe), fuzz_project (whole projects and screensaver
# data with every registered class); "all" builds everything in both build
# folders below and runs every target for SECONDS in turn (the test command
# does so for a few seconds each).
# The byte-format targets build in build-fuzz from the Qt-free libraries
# alone (NOCTEVA_QT_FREE_CORE); fuzz_project needs the model and the sequence
# classes, so it builds in build-fuzz-qt with the core and Qt.
# The seed corpus is made by fuzz/make_seeds from the real code (the demo
# project joins the seeds of fuzz_project); what the fuzzer learns goes to
# fuzz/corpus-work/TARGET, findings to fuzz/out. A finding ends the run with
# a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN="${1:-60}"
TARGET="${2:-fuzz_stream_bag}"
QT_FREE_TARGETS=(fuzz_stream_bag fuzz_stream_dump fuzz_json_bag fuzz_wave_file)

bash scripts/install-deps.sh >/dev/null
COMMON=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++
  -DCMAKE_CXX_COMPILER_LAUNCHER="$(command -v ccache || true)"
  -DNOCTEVA_FUZZ=ON -DNOCTEVA_BUILD_TESTS=OFF -DNOCTEVA_WARNINGS_AS_ERRORS="${NOCTEVA_WARNINGS_AS_ERRORS:-OFF}")
# BUILD_DIR TARGETS...: configures and builds; with no target, everything.
build_fuzz() {
  local build="$1"; shift
  if [ "$build" = build-fuzz-qt ]; then
    cmake -S . -B "$build" "${COMMON[@]}" -DNOCTEVA_CORE_ONLY=ON >/dev/null
  else
    cmake -S . -B "$build" "${COMMON[@]}" -DNOCTEVA_QT_FREE_CORE=ON >/dev/null
  fi
  if [ $# -eq 0 ]; then
    cmake --build "$build" -j"${JOBS:-2}"
  else
    cmake --build "$build" -j"${JOBS:-2}" --target "$@"
  fi
}

# Working files of what is read (media, fonts) go to a folder of the run's own.
RUN_TMP="$(mktemp -d)"
trap 'rm -rf "$RUN_TMP"' EXIT
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"

# BUILD_DIR TARGET: makes the seeds and runs the target on them.
run_fuzz() {
  local build="$1" target="$2" seeds="$1/seeds" max_len=65536
  [ "$target" = fuzz_project ] && max_len=400000 # the demo project is 354 kB
  rm -rf "$seeds" && mkdir -p "$seeds"
  TMPDIR="$RUN_TMP" "$build/fuzz/make_seeds" "$seeds"
  [ "$target" = fuzz_project ] && cp data/demo/Demo.psc "$seeds/"
  local work="fuzz/corpus-work/$target"
  mkdir -p "$work" fuzz/out
  echo "fuzz: running $target for $SECONDS_TO_RUN s"
  TMPDIR="$RUN_TMP" "$build/fuzz/$target" "$work" "$seeds" \
    -max_total_time="$SECONDS_TO_RUN" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
    -artifact_prefix=fuzz/out/ -print_final_stats=1
}

if [ "$TARGET" = all ]; then
  # The Qt-free configuration is built whole: it must build on its own.
  build_fuzz build-fuzz
  build_fuzz build-fuzz-qt fuzz_project make_seeds
  failed=0
  for target in "${QT_FREE_TARGETS[@]}"; do
    run_fuzz build-fuzz "$target" || { echo "fuzz: $target FAILED"; failed=$((failed + 1)); }
  done
  run_fuzz build-fuzz-qt fuzz_project || { echo "fuzz: fuzz_project FAILED"; failed=$((failed + 1)); }
  echo "fuzz: $((${#QT_FREE_TARGETS[@]} + 1 - failed)) targets passed, $failed failed"
  [ "$failed" -eq 0 ]
elif [ "$TARGET" = fuzz_project ]; then
  build_fuzz build-fuzz-qt fuzz_project make_seeds
  run_fuzz build-fuzz-qt fuzz_project
else
  build_fuzz build-fuzz "$TARGET" make_seeds
  run_fuzz build-fuzz "$TARGET"
fi
