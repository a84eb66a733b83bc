#!/usr/bin/env bash
# Regenerates the demo project data/demo/Demo.psc from its readable form
# data/demo/Demo.json and the media in data/demo/Demo.files/. The result is
# byte for byte the same every time.
#   scripts/make-demo.sh            rebuild Demo.psc from the JSON
#   scripts/make-demo.sh --media    also redraw the pictures and sounds (ffmpeg)
#                                   and copy the font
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
  # The logo: a crescent and two stars beside the name on a navy badge with a
  # gold edge; the coverage of the round shapes is smoothed over one pixel.
  # Its lettering and the texts of the show use the fixture font, which the
  # project carries (licence: tests/fixtures/fonts/LICENSE-DejaVu.txt).
  font=tests/fixtures/fonts/NoctevaFixtureSans.ttf
  shape="st(0,clip(34.5-hypot(X-48,Y-48),0,1)*clip(hypot(X-62,Y-40)-29.5,0,1)+clip(2.5-hypot(X-82,Y-22),0,1)"
  shape="$shape+clip(1.8-hypot(X-88,Y-78),0,1));st(1,lt(min(min(X,W-1-X),min(Y,H-1-Y)),3))"
  # channel EDGE BASE RISE SHAPE: the edge, a vertical gradient, the shape
  channel() { echo "$shape;if(ld(1),$1,($2+$3*Y/H)*(1-ld(0))+$4*ld(0))"; }
  ffmpeg -loglevel error -y -f lavfi -i "color=c=black:size=240x96,format=rgb24" \
    -vf "geq=r='$(channel 240 20 30 246)':g='$(channel 190 32 40 200)':b='$(channel 80 74 50 90)',drawtext=fontfile=$font:text=Nocteva:fontsize=32:fontcolor=0xF6E8C0:x=98:y=(h-text_h)/2" \
    -frames:v 1 -fflags +bitexact -flags +bitexact "$files/0006-MediaContent.png"
  cp "$font" "$files/0007-FontData.ttf"
fi
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target nocteva >/dev/null
build/bin/nocteva import-json data/demo/Demo.json data/demo/Demo.psc
echo "make-demo: wrote data/demo/Demo.psc"
