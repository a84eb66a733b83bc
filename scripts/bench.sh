#!/usr/bin/env bash
# Builds the benchmarks in a Release tree (build-bench) and runs them:
#  1. the raster kernels, ending with a table of every kernel as a ratio to
#     memcpy of the same frame and, where a library does the same work, to
#     that library: the median of five runs, each in a process of its own
#     (extra arguments go to Google Benchmark, e.g. --benchmark_filter=Blend);
#  2. one frame of each transition and of a picture page at 1600 x 1200,
#     played by the sequence classes, as ratios to memcpy of one frame and
#     to the Blend kernel;
#  3. one frame of a logo, a flying text and a scroll text at 1600 x 1200,
#     as ratios to memcpy of one frame, with the allocations per frame (a
#     frame that allocates is reported as an error);
#  4. one particle-wave frame at 1600 x 1200 (waved map, smoothing, fade,
#     2,000 particles as stars) and its stages as ratios to memcpy of one
#     frame, and the computation of 2,000 particles alone; a counting
#     allocator checks that a frame allocates nothing;
#  5. saving, loading and building a project with about 300 MB of media
#     beside cp of the same file (each step the median of five runs into new
#     targets), with the peak memory of each step (PROJECT_BENCH_MB=N
#     changes the media size; 0 skips it);
#  6. the player's start with a screensaver carrying about 100 MB of media,
#     on an Xvfb of its own: from the start of the process to the show's
#     first picture on the screen (the first pixel that is not black,
#     polled) for the daemon's window
#     (--root) and the show window (/s), beside cp of the screensaver file
#     and the same player with an empty show, with the peak memory of the
#     running show (PLAYER_BENCH_MB=N changes the media size; 0 skips it);
#  7. the editor opening a project with about 300 MB of media until its
#     window is up, beside loading the project alone, and refreshing every
#     view after an edit of a project of 1,000 sequences
#     (EDITOR_BENCH_MB=N changes the media size; 0 skips it);
#  8. selecting another sequence of a project of 10,000 sequences: the
#     property grid rebuilt, and rebuilt and painted;
#  9. one mouse move while a logo or a flight-path point is dragged over a
#     1600 x 1200 screen at zoom 1, until the editor is repainted.
# Run it on a quiet machine: other work on the cores shows in the figures.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS="${JOBS:-2}"

bash scripts/install-deps.sh >/dev/null
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DNOCTEVA_BUILD_BENCH=ON \
  -DNOCTEVA_BUILD_TESTS=OFF -DNOCTEVA_CORE_ONLY=OFF >/dev/null
cmake --build build-bench -j"$JOBS" --target graphics_bench playback_bench effects_bench particles_bench \
  project_io_bench player_start_bench editor_bench property_grid_bench drag_bench
build-bench/bench/graphics_bench --runs=5 --benchmark_min_time=0.3 "$@"
echo
build-bench/bench/playback_bench --benchmark_min_time=0.3
echo
build-bench/bench/effects_bench --benchmark_min_time=0.3
echo
build-bench/bench/particles_bench --benchmark_min_time=0.3
if [ "${PROJECT_BENCH_MB:-300}" != "0" ]; then
  echo
  build-bench/bin/project_io_bench --media-mb "${PROJECT_BENCH_MB:-300}" --dir "build-bench/project-io"
fi
if [ "${PLAYER_BENCH_MB:-100}" != "0" ]; then
  echo
  build-bench/bin/player_start_bench --media-mb "${PLAYER_BENCH_MB:-100}" --dir "build-bench/player-start"
fi
if [ "${EDITOR_BENCH_MB:-300}" != "0" ]; then
  echo
  build-bench/bin/editor_bench --media-mb "${EDITOR_BENCH_MB:-300}" --dir "build-bench/editor"
fi
echo
build-bench/bench/property_grid_bench --benchmark_min_time=0.3
echo
build-bench/bench/drag_bench --benchmark_min_time=0.3
