#!/usr/bin/env bash
# Makes the pictures of the manual (data/manual/images) from the programs as
# they are built: the editor's main window with the demo project, the
# property grid and the visual editor of each kind of sequence, the
# choosers, its preview, and each of its dialogs. Run it after a change to a window and
# commit the pictures with the change.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS="${JOBS:-2}"
out="${1:-data/manual/images}"

cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j"$JOBS" --target editor_screenshots editor_dialogs_screenshots nocteva_samples
mkdir -p "$out"
# The pictures are drawn offscreen with the fonts of this machine; a private
# settings folder keeps the user's own settings out of them.
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$tmp/config" TMPDIR="$tmp"
build/tools/editor_screenshots "$out" data/demo/Demo.psc tests/fixtures/media/clip.avi
build/tools/editor_dialogs_screenshots "$out"
