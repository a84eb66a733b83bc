#!/usr/bin/env bash
# Regenerates the demo project data/demo/Demo.psc from its readable form
# data/demo/Demo.json and the media in data/demo/Demo.files/. The result is
# byte for byte the same every time.
#   scripts/make-demo.sh            rebuild Demo.psc from the JSON
#   scripts/make-demo.sh --media    also redraw the pictures and sounds (ffmpeg)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--media" ]; then
  files=data/demo/Demo.files
  ffmpeg -loglevel error -y -f lavfi -i "mandelbrot=size=800x600:start_scale=2.5" -frames:v 1 -q:v 4 \
    "$files/0001-MediaContent.jpg"
  ffmpeg -loglevel error -y -f lavfi -i "testsrc2=size=800x600" -frames:v 1 "$files/0002-MediaContent.png"
  ffmpeg -loglevel error -y -f lavfi -i "gradients=size=800x600:c0=0x102040:c1=0xF0A020:seed=7" -frames:v 1 \
    -q:v 4 "$files/0003-MediaContent.jpg"
  # The music: a quiet A-minor chord; the chime of the smooth transition.
  ffmpeg -loglevel error -y -f lavfi -i "sine=frequency=220:duration=12" -f lavfi -i "sine=frequency=277:duration=12" \
    -f lavfi -i "sine=frequency=330:duration=12" -filter_complex "amix=inputs=3,volume=0.6" -ar 22050 -ac 1 -b:a 48k \
    "$files/0004-MediaContent.mp3"
  ffmpeg -loglevel error -y -f lavfi -i "sine=frequency=660:duration=1.5" -ar 22050 -ac 1 "$files/0005-MediaContent.wav"
fi
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target nocteva >/dev/null
build/bin/nocteva import-json data/demo/Demo.json data/demo/Demo.psc
echo "make-demo: wrote data/demo/Demo.psc"
