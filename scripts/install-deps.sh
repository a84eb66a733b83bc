#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test, fuzz and
# benchmark. Safe to run again: packages already present are left alone and
# the package lists are refreshed only when something is missing.
set -euo pipefail

PACKAGES=(
  # tool chain
  build-essential cmake ninja-build ccache pkg-config git
  # Qt 6 widgets and multimedia with both media back ends
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libqt6multimedia6
  # the editor's icons are SVG files (Qt's SVG module and its image plugin)
  qt6-svg-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  libgl-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev
  # fonts, X11 and display modes
  fontconfig libfontconfig-dev fonts-dejavu-core
  xvfb xauth x11-xserver-utils libxrandr-dev
  # the X screensaver daemon a screensaver is installed for
  xscreensaver
  # the player's end-to-end tests: screenshots (xwd), window ids (xwininfo), input
  x11-apps x11-utils xdotool
  # fuzzing and sanitizers
  clang libclang-rt-14-dev
  # fixtures (small movies and sounds are made with ffmpeg)
  ffmpeg
  # the Debian package (cpack -G DEB computes its dependencies with
  # dpkg-shlibdeps) and its checks: the desktop entry, the MIME type (asked
  # through gio), lintian
  dpkg-dev file desktop-file-utils shared-mime-info libglib2.0-bin lintian
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "install-deps: not root and no sudo; cannot install packages" >&2; exit 1
  fi
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#PACKAGES[@]} packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
