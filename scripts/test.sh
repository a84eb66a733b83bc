#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite:
# first the release-like build, then the core tests again under AddressSanitizer
# and UndefinedBehaviorSanitizer. Ends with one summary line.
set -uo pipefail
cd "$(dirname "$0")/.."
JOBS="${JOBS:-2}"

bash scripts/install-deps.sh || exit 1

fail=0
run_suite() { # NAME BUILD_DIR CMAKE_ARGS...
  local name="$1" dir="$2"; shift 2
  echo "== $name: configure and build"
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null || return 1
  cmake --build "$dir" -j"$JOBS" || return 1
  echo "== $name: tests"
  ctest --test-dir "$dir" -j"$JOBS" --output-on-failure 2>&1 | tee "$dir/ctest.log"
  return "${PIPESTATUS[0]}"
}

# Counts "N tests failed out of M" of a ctest log into the totals.
passed=0; failed=0
count() {
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$1/ctest.log" | tail -1)
  if [ -z "$line" ]; then failed=$((failed + 1)); return; fi
  local f t
  f=$(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/')
  t=$(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/')
  passed=$((passed + t - f)); failed=$((failed + f))
}

run_suite "main build" build -DCMAKE_BUILD_TYPE=RelWithDebInfo || fail=1
count build

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
run_suite "sanitizer build (ASan + UBSan)" build-asan -DCMAKE_BUILD_TYPE=Debug \
  -DNOCTEVA_SANITIZE=ON -DNOCTEVA_CORE_ONLY=ON || fail=1
count build-asan

echo
echo "tests: $passed passed, $failed failed"
[ "$fail" -eq 0 ] && [ "$failed" -eq 0 ]
