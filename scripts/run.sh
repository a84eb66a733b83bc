#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job: the nocteva tool
# describes the bundled demo show, builds a screensaver from it, describes
# that, and renders the whole show as pictures; then, when a display is
# present, the editor opens the demo (without one, the tool's work is all).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# An X server that answers, not merely a DISPLAY variable.
has_display=0
if [ -n "${DISPLAY:-}" ] && xset q >/dev/null 2>&1; then has_display=1; fi
targets=(nocteva)
[ "$has_display" -eq 1 ] && targets+=(NoctevantEditor)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"${JOBS:-2}" --target "${targets[@]}"
build/bin/nocteva info data/demo/Demo.psc
build/bin/nocteva build-scr data/demo/Demo.psc "build/Nocteva Demo.scr"
build/bin/nocteva info "build/Nocteva Demo.scr"
build/bin/nocteva render data/demo/Demo.psc --out build/demo-frames --step 200
if [ "$has_display" -eq 1 ]; then
  echo "run: opening the demo in the editor"
  exec build/bin/NoctevantEditor data/demo/Demo.psc
fi
echo "run: no display, so the editor is not opened (build/bin/NoctevantEditor data/demo/Demo.psc opens it)"
