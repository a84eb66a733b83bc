#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job: the nocteva tool
# shows the inside of the bundled sample file.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"${JOBS:-2}" --target nocteva nocteva_samples
build/bin/nocteva dump build/samples/Timeline.psc
