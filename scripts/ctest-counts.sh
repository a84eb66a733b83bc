#!/usr/bin/env bash
# Reads what ctest wrote into BUILD_DIR (its console output in ctest.log, the
# output of every test in Testing/Temporary/LastTest.log) and prints every
# skipped test with its cause, then one line "PASSED FAILED SKIPPED".
# A ctest run that left no summary counts as one failure.
#   scripts/ctest-counts.sh BUILD_DIR
set -uo pipefail
dir="$1"

summary=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$dir/ctest.log" 2>/dev/null | tail -1)
if [ -z "$summary" ]; then
  echo "0 1 0"
  exit 0
fi
failed=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$summary")
total=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$summary")

# ctest lists the tests that did not run after the summary, skipped ones
# (a GoogleTest's GTEST_SKIP) as "  12 - NAME (Skipped)".
mapfile -t skipped < <(sed -n '/^The following tests did not run:/,/^$/p' "$dir/ctest.log" |
  sed -nE 's/^[[:space:]]*[0-9]+ - (.*) \(Skipped\)[[:space:]]*$/\1/p')

for name in "${skipped[@]}"; do
  # GoogleTest prints "FILE:LINE: Skipped", the cause, then "[  SKIPPED ]".
  cause=$(awk -v name="$name" '
    $0 ~ /^[0-9]+\/[0-9]+ Testing: / { inside = (substr($0, index($0, ": ") + 2) == name); cause = 0; next }
    !inside { next }
    /\[  SKIPPED \]/ { exit }
    cause && NF { print }
    /: Skipped$/ { cause = 1 }
  ' "$dir/Testing/Temporary/LastTest.log" 2>/dev/null | paste -sd ' ' -)
  echo "skipped: ${name%%  # GetParam()*}: ${cause:-no cause given}"
done

echo "$((total - failed - ${#skipped[@]})) $failed ${#skipped[@]}"
