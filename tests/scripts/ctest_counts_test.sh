#!/usr/bin/env bash
# What the test command reads from a ctest run: a skipped GoogleTest counts
# apart from the passed ones and is listed with its cause; a run without a
# summary (the build failed) is one failure.
#   ctest_counts_test.sh SOURCE_DIR
set -euo pipefail
counts="$1/scripts/ctest-counts.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$dir/run/Testing/Temporary"
cat >"$dir/run/ctest.log" <<'LOG'
1/4 Test #1: Streams.Reads ....................   Passed    0.01 sec
2/4 Test #2: Player.ShowsOnX ..................***Skipped   0.02 sec
3/4 Test #3: Player.Daemon ....................***Failed    0.40 sec
4/4 Test #4: Media.Plays ......................***Skipped   0.01 sec

50% tests passed, 1 tests failed out of 4

Total Test time (real) =   0.50 sec

The following tests did not run:
	  2 - Player.ShowsOnX (Skipped)
	  4 - Media.Plays (Skipped)

The following tests FAILED:
	  3 - Player.Daemon (Failed)
LOG
cat >"$dir/run/Testing/Temporary/LastTest.log" <<'LOG'
Start testing: Dec 13 20:22 UTC
----------------------------------------------------------
2/4 Testing: Player.ShowsOnX
2/4 Test: Player.ShowsOnX
Output:
----------------------------------------------------------
[ RUN      ] Player.ShowsOnX
/src/tests/player/PlayerTest.cpp:12: Skipped
this Xvfb has no RandR output

[  SKIPPED ] Player.ShowsOnX (0 ms)
[  SKIPPED ] 1 test, listed below:
[  SKIPPED ] Player.ShowsOnX
<end of output>
----------------------------------------------------------
4/4 Testing: Media.Plays
4/4 Test: Media.Plays
Output:
----------------------------------------------------------
[ RUN      ] Media.Plays
/src/tests/Media.cpp:40: Skipped
running as root, and
there is no user "nobody"

[  SKIPPED ] Media.Plays (0 ms)
<end of output>
LOG
expected='skipped: Player.ShowsOnX: this Xvfb has no RandR output
skipped: Media.Plays: running as root, and there is no user "nobody"
1 1 2'
got=$(bash "$counts" "$dir/run")
[ "$got" = "$expected" ] || fail "counted
$got
instead of
$expected"

mkdir -p "$dir/unbuilt"
echo "ninja: build stopped: subcommand failed." >"$dir/unbuilt/ctest.log"
got=$(bash "$counts" "$dir/unbuilt")
[ "$got" = "0 1 0" ] || fail "a run without a summary counted as \"$got\""
[ "$(bash "$counts" "$dir/missing")" = "0 1 0" ] || fail "a run without a log is not a failure"
echo "ok"
