#!/usr/bin/env bash
# Pictures of the programs' windows and dialogs for the manual and for
# checking how they look: each is shown under a virtual X server and saved
# as PNG into build/screenshots/. Settings the windows write go to a
# throw-away folder.
set -euo pipefail
cd "$(dirname "$0")/.."
out="build/screenshots"
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j"${JOBS:-2}" --target player_config_screenshots
mkdir -p "$out"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME="$scratch/config" HOME="$scratch/home" TMPDIR="$scratch"
mkdir -p "$XDG_CONFIG_HOME" "$HOME"

# The player's configuration dialog, one picture per page.
xvfb-run -a -s "-screen 0 1280x1024x24" build/tools/player_config_screenshots "$out"
