#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite:
#  1. the release-like build and all its tests;
#  2. the core tests again under AddressSanitizer and UndefinedBehaviorSanitizer;
#  3. with clang, the Qt-free libraries on their own and every libFuzzer
#     target, each run for FUZZ_SECONDS (default 5) on its seeds
#     (scripts/fuzz.sh all);
#  4. every benchmark, built only (scripts/bench.sh runs them).
# A warning in our own code stops each of these builds. A skipped test counts apart
# and is listed with its cause. Ends with one summary line:
#   tests: N passed, M failed, K skipped
# (a build that fails counts as one failed test, and so does each fuzz target
# that finds something).
set -uo pipefail
cd "$(dirname "$0")/.."
JOBS="${JOBS:-2}"
FUZZ_SECONDS="${FUZZ_SECONDS:-5}"

bash scripts/install-deps.sh || exit 1

# The extra build folders compile much of what the main build compiled with
# the same flags: ccache serves it when paths inside the project are kept
# relative and the build folder is left out of the hash.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=true

passed=0; failed=0; skipped=0
phase_start=$SECONDS
phase_done() { echo "== $1: $((SECONDS - phase_start)) s"; phase_start=$SECONDS; }

# NAME BUILD_DIR CMAKE_ARGS...: builds and runs the tests, then adds them to
# the totals and lists the skipped ones.
run_suite() {
  local name="$1" dir="$2"; shift 2
  echo "== $name: configure and build"
  rm -f "$dir/ctest.log"
  if cmake -S . -B "$dir" -G Ninja "$@" >/dev/null && cmake --build "$dir" -j"$JOBS"; then
    echo "== $name: tests"
    ctest --test-dir "$dir" -j"$JOBS" --output-on-failure 2>&1 | tee "$dir/ctest.log"
  fi
  local counts
  counts=$(bash scripts/ctest-counts.sh "$dir")
  grep '^skipped: ' <<<"$counts"
  read -r p f s < <(tail -1 <<<"$counts")
  passed=$((passed + p)); failed=$((failed + f)); skipped=$((skipped + s))
  phase_done "$name"
}

run_suite "main build" build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNOCTEVA_WARNINGS_AS_ERRORS=ON

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
run_suite "sanitizer build (ASan + UBSan)" build-asan -DCMAKE_BUILD_TYPE=Debug \
  -DNOCTEVA_SANITIZE=ON -DNOCTEVA_CORE_ONLY=ON -DNOCTEVA_WARNINGS_AS_ERRORS=ON

echo "== Qt-free core and fuzz targets (clang)"
mkdir -p build-fuzz
JOBS="$JOBS" NOCTEVA_WARNINGS_AS_ERRORS=ON bash scripts/fuzz.sh "$FUZZ_SECONDS" all 2>&1 | tee build-fuzz/fuzz.log
fuzz_line=$(grep -E '^fuzz: [0-9]+ targets passed, [0-9]+ failed$' build-fuzz/fuzz.log | tail -1)
if [ -n "$fuzz_line" ]; then
  read -r p f < <(sed -E 's/^fuzz: ([0-9]+) targets passed, ([0-9]+) failed$/\1 \2/' <<<"$fuzz_line")
  passed=$((passed + p)); failed=$((failed + f))
else
  echo "== the fuzz targets did not build"
  failed=$((failed + 1))
fi
phase_done "Qt-free core and fuzz targets"

echo "== benchmarks: build"
if ! cmake -S . -B build-bench-ci -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNOCTEVA_BUILD_BENCH=ON \
     -DNOCTEVA_BUILD_TESTS=OFF -DNOCTEVA_WARNINGS_AS_ERRORS=ON >/dev/null || ! cmake --build build-bench-ci -j"$JOBS"; then
  echo "== the benchmarks did not build"
  failed=$((failed + 1))
fi
phase_done "benchmarks"

echo
echo "tests: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
