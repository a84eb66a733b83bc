#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job: the nocteva tool
# describes the bundled demo show, builds a screensaver from it, describes
# that, and renders the whole show as pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"${JOBS:-2}" --target nocteva
build/bin/nocteva info data/demo/Demo.psc
build/bin/nocteva build-scr data/demo/Demo.psc "build/Nocteva Demo.scr"
build/bin/nocteva info "build/Nocteva Demo.scr"
build/bin/nocteva render data/demo/Demo.psc --out build/demo-frames --step 200
