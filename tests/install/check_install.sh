#!/usr/bin/env bash
# Installs the build tree into a fresh prefix and checks the layout the program relies on: bin/Pestrel resolves
# the App library from the prefix through its run path (not from the build tree), and its assets lie beside it.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null
program="$prefix/bin/Pestrel"
[ -x "$program" ] || { echo "no $program"; exit 1; }
app=$(ldd "$program" | awk '/libApp\.so/ { print $3 }')
[ -e "$app" ] && app=$(realpath "$app")
case "$app" in
  "$prefix"/lib*/pestrel/libApp.so) ;;
  *) echo "Pestrel loads App from '${app:-nowhere}', not from $prefix"; exit 1 ;;
esac
for asset in audio/alarm/bell.mp3 fonts; do
  [ -e "$prefix/bin/assets/$asset" ] || { echo "missing $prefix/bin/assets/$asset"; exit 1; }
done
# Nothing of the build tree or the tests goes along.
if find "$prefix" -name 'tst_*' -o -name '*.a' | grep -q .; then
  echo "test or static library files installed"; exit 1
fi
echo "install layout: ok"
