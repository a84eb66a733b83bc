#!/usr/bin/env bash
# package_test.sh BUILD_DIR SOURCE_DIR VERSION
#
# Installs the built product into a temporary prefix and runs it from there
# through the links in bin/, checks what the desktop needs (the entry, the
# MIME type by name and by content), then makes the Debian package from the
# same tree and checks its control data, its contents and lintian's verdict.
set -euo pipefail

build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
version=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $*"; }

# The programs must find System/ through their own file, not the environment,
# and must not touch the user's settings.
unset NOCTEVA_PROGRAM_DIR
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME"
mkdir -m 0700 "$XDG_RUNTIME_DIR"

demo="$source/data/demo/Demo.psc"
prefix="$work/prefix"

step "cmake --install"
cmake --install "$build" --prefix "$prefix" >/dev/null

# Exactly the runtime files: the programs, the templates, the wave library,
# the manual, the desktop files and the documents (no tests, tools, debug
# files, libraries or headers).
unexpected=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort | grep -vxE \
  'bin/(NoctevantEditor|nocteva)|lib/nocteva/(NoctevantEditor|nocteva)|lib/nocteva/System/(ScreenSaver|Ostrelle)|lib/nocteva/System/PSSSWaves/[^/]+\.psw|lib/nocteva/System/Manual/Nocteva\.html|lib/nocteva/System/Manual/images/[^/]+\.png|share/applications/nocteva-editor\.desktop|share/mime/packages/nocteva\.xml|share/icons/hicolor/scalable/apps/nocteva\.svg|share/man/man1/(nocteva|NoctevantEditor)\.1\.gz|share/doc/nocteva/(copyright|changelog\.gz)' \
  || true)
[ -z "$unexpected" ] || fail "unexpected files installed:
$unexpected"
for program in NoctevantEditor nocteva; do
  [ "$(readlink "$prefix/bin/$program")" = "../lib/nocteva/$program" ] || fail "bin/$program is not a relative link to the program"
  [ -x "$prefix/lib/nocteva/$program" ] || fail "lib/nocteva/$program missing"
done
for template in ScreenSaver Ostrelle; do
  [ -x "$prefix/lib/nocteva/System/$template" ] || fail "System/$template missing"
done
waves=$(find "$source/data/waves" -name '*.txt' | wc -l)
installed_waves=$(find "$prefix/lib/nocteva/System/PSSSWaves" -name '*.psw' | wc -l)
[ "$waves" -eq "$installed_waves" ] || fail "$installed_waves wave files installed, $waves in the library"
for image in "$source"/data/manual/images/*.png; do
  [ -f "$prefix/lib/nocteva/System/Manual/images/$(basename "$image")" ] || fail "manual picture $(basename "$image") missing"
done
[ -f "$prefix/lib/nocteva/System/Manual/Nocteva.html" ] || fail "the manual is missing"

step "the programs from the prefix"
out=$("$prefix/bin/nocteva" --version)
[ "$out" = "nocteva $version" ] || fail "nocteva --version said \"$out\""
# Building copies System/ScreenSaver and System/Ostrelle beside the tool's
# real file: this works only when the link was followed.
"$prefix/bin/nocteva" build-scr "$demo" "$work/Demo.scr"
"$prefix/bin/nocteva" build-setup "$demo" "$work/Setup_Demo"
"$prefix/bin/nocteva" info "$work/Demo.scr" | grep -q '^Screensaver name: ' || fail "the built screensaver cannot be read"
"$prefix/bin/nocteva" info "$work/Setup_Demo" | grep -q '^Screensaver name: ' || fail "the built setup cannot be read"
out=$("$prefix/bin/NoctevantEditor" --check-open "$demo")
echo "$out"
echo "$out" | grep -qE ': [1-9][0-9]* sequences$' || fail "the editor did not open the demo"
if "$prefix/bin/NoctevantEditor" --check-open "$work/Demo.scr" >/dev/null 2>&1; then
  fail "the editor took a screensaver file for a project"
fi

step "desktop entry and MIME type"
desktop-file-validate "$prefix/share/applications/nocteva-editor.desktop"
# The MIME database of the installed type, asked about files by name and by
# their first bytes.
mkdir -p "$work/xdg/mime/packages"
cp "$prefix/share/mime/packages/nocteva.xml" "$work/xdg/mime/packages/"
update-mime-database "$work/xdg/mime" >/dev/null
content_type() { XDG_DATA_DIRS="$work/xdg:/usr/share" gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'; }
cp "$demo" "$work/Show.psc"
cp "$demo" "$work/no-extension"
cp "$(find "$prefix/lib/nocteva/System/PSSSWaves" -name '*.psw' | head -1)" "$work/wave-no-extension"
[ "$(content_type "$work/Show.psc")" = application/x-nocteva-project ] || fail "a .psc file is not a project"
[ "$(content_type "$work/no-extension")" = application/x-nocteva-project ] || fail "a project without its extension is not recognised by its contents"
[ "$(content_type "$work/wave-no-extension")" != application/x-nocteva-project ] || fail "a wave file is taken for a project"
# A double-click on a project starts the editor's entry (found only when its
# program is on the PATH).
mkdir -p "$work/xdg/applications"
cp "$prefix/share/applications/nocteva-editor.desktop" "$work/xdg/applications/"
update-desktop-database "$work/xdg/applications"
handler=$(PATH="$prefix/bin:$PATH" XDG_DATA_DIRS="$work/xdg:/usr/share" gio mime application/x-nocteva-project | sed -n 's/^Default application for .*: //p')
[ "$handler" = nocteva-editor.desktop ] || fail "projects open with \"$handler\", not the editor"

step "cpack -G DEB"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null
deb="$work/package/nocteva_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no package $deb"

info=$(dpkg-deb --info "$deb")
echo "$info" | grep -E '^ [A-Z][A-Za-z-]*:'
for field in "Package: nocteva" "Version: $version" "Section: graphics" "Maintainer: " "Description: "; do
  echo "$info" | grep -q "^ $field" || fail "the control data lack \"$field\""
done
# The dependencies are computed from the programs' libraries.
depends=$(echo "$info" | sed -n 's/^ Depends: //p')
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 libqt6multimedia6; do
  echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qxF "$library" \
    || fail "Depends lacks $library: $depends"
done

contents=$(dpkg-deb --contents "$deb")
for path in \
  ./usr/lib/nocteva/NoctevantEditor ./usr/lib/nocteva/nocteva \
  ./usr/lib/nocteva/System/ScreenSaver ./usr/lib/nocteva/System/Ostrelle \
  ./usr/lib/nocteva/System/Manual/Nocteva.html \
  ./usr/share/applications/nocteva-editor.desktop ./usr/share/mime/packages/nocteva.xml \
  ./usr/share/icons/hicolor/scalable/apps/nocteva.svg ./usr/share/man/man1/nocteva.1.gz \
  ./usr/share/doc/nocteva/copyright; do
  echo "$contents" | grep -qE " $path( |$)" || fail "the package lacks $path"
done
echo "$contents" | grep -qF './usr/bin/nocteva -> ../lib/nocteva/nocteva' || fail "the package lacks the link usr/bin/nocteva"
echo "$contents" | grep -qF './usr/bin/NoctevantEditor -> ../lib/nocteva/NoctevantEditor' || fail "the package lacks the link usr/bin/NoctevantEditor"

step "lintian"
lintian --fail-on error --allow-root "$deb"

echo "package test passed"
