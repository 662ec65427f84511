#!/usr/bin/env bash
# Installs the build tree into a fresh prefix as `make install` does and checks what a desktop finds there: the
# program resolves the App library from the prefix through its run path (not from the build tree), its assets lie
# in share/pestrel, and the desktop entry, icon and AppStream metadata are in place and valid. Then runs the
# installed program on the test display, answers --status from it, keeps a picture of its home screen in
# <build>/screenshots/home.png (and in $PESTREL_SCREENSHOT_OUT when set), and uninstalls, which must leave the
# prefix empty.
set -euo pipefail
build=$1
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
prefix=$work/prefix
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "$*"; exit 1; }

mkdir -p "$prefix"
manifest=$work/install_manifest.txt
# CMake writes the list of what it installed into the build tree, as the package test's cpack does too: one at a time.
{
  flock 8
  cmake --install "$build" --prefix "$prefix" > /dev/null
  cp "$build/install_manifest.txt" "$manifest"
} 8>"$build/install_manifest.lock"
program="$prefix/bin/Pestrel"
[ -x "$program" ] || fail "no $program"
app=$(ldd "$program" | awk '/libApp\.so/ { print $3 }')
[ -e "$app" ] && app=$(realpath "$app")
case "$app" in
  "$prefix"/lib*/pestrel/libApp.so) ;;
  *) fail "Pestrel loads App from '${app:-nowhere}', not from $prefix" ;;
esac
for asset in audio/alarm/bell.mp3 fonts; do
  [ -e "$prefix/share/pestrel/assets/$asset" ] || fail "missing $prefix/share/pestrel/assets/$asset"
done
[ ! -e "$prefix/bin/assets" ] || fail "assets installed beside the program in bin/"
# Nothing of the build tree or the tests goes along.
if find "$prefix" -name 'tst_*' -o -name '*.a' | grep -q .; then
  fail "test or static library files installed"
fi

entry=$prefix/share/applications/io.pestrel.Pestrel.desktop
metainfo=$prefix/share/metainfo/io.pestrel.Pestrel.metainfo.xml
[ -f "$prefix/share/icons/hicolor/scalable/apps/io.pestrel.Pestrel.svg" ] || fail "no scalable icon"
# The GNOME Shell extension, in the format of the Shell found (or the module format without one).
extension=$prefix/share/gnome-shell/extensions/pestrel-windows@pestrel.io
[ -f "$extension/extension.js" ] || fail "no GNOME Shell extension"
# It answers the program of this prefix alone.
python3 -c 'import json, sys; m = json.load(open(sys.argv[1])); assert m["uuid"] == "pestrel-windows@pestrel.io", m
assert m["pestrel-programs"] == [sys.argv[2]], m' "$extension/metadata.json" "$program" ||
  fail "the extension's metadata.json is not valid"
desktop-file-validate "$entry" || fail "desktop entry not valid"
appstreamcli validate --no-net --pedantic "$metainfo" > "$work/appstream.log" ||
  { cat "$work/appstream.log"; fail "AppStream metadata not valid"; }
# The entry starts the program by its name, which a prefix's bin folder on PATH resolves.
grep -qx 'Exec=Pestrel' "$entry" || fail "desktop entry does not run Pestrel"

if [ -n "${DISPLAY:-}" ]; then
  # The installed program, from the prefix, with nothing of the build tree in its environment.
  export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
  unset PESTREL_ASSET_DIR QT_QPA_PLATFORM
  "$program" & pid=$!
  window=""
  for _ in $(seq 1 200); do
    window=$(xdotool search --onlyvisible --pid "$pid" --name '^Pestrel$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the installed program quit"
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window from the installed program"
  status=$("$program" --status) || fail "--status failed against the installed program"
  case "$status" in
    '{"state":"idle","segment":"focus","remaining":1200,'*) ;;
    *) fail "unexpected status: $status" ;;
  esac
  # The window at its opening size, once its typefaces and first frame are drawn.
  sleep 2
  mkdir -p "$build/screenshots"
  import -window "$window" "$build/screenshots/home.png"
  [ -z "${PESTREL_SCREENSHOT_OUT:-}" ] || cp "$build/screenshots/home.png" "$PESTREL_SCREENSHOT_OUT"
  kill "$pid"; wait "$pid" 2>/dev/null || true; pid=""
fi

cmake -DMANIFEST="$manifest" -DPREFIX="$prefix" -P "$source_dir/packaging/uninstall.cmake" > /dev/null
left=$(find "$prefix" -mindepth 1)
[ -z "$left" ] || fail "uninstall left behind: $left"
echo "install layout: ok"
