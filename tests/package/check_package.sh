#!/usr/bin/env bash
# check_package.sh BUILD
#
# The Debian package as a new user meets it: built from the tree as `make deb` builds it, installed with
# `apt-get install ./pestrel_*.deb` into a clean Debian 12 root (tests/support/debian-root, through an overlay so
# the cached root stays clean), and started from there twice: on an X server (Xvfb) and in a Wayland session
# (headless sway, without XWayland, so the window is there only when Qt's Wayland platform is). Each time its
# window maps and `Pestrel --status` answers. The displays and the session bus run outside the root; the program
# reaches them through sockets in a folder mounted at the same path inside and outside.
#
# Downloaded packages are kept per machine beside the root. What apt installs for the package's dependencies is
# kept too, as a layer over the root named after the root and the package's Depends and Recommends: the same fields
# on the same root resolve to the same packages, so a later run with that layer under the overlay installs only the
# package itself (apt still resolves it and finds every dependency there). A changed dependency list starts again
# from the clean root. When the root cannot be made or the packages cannot be fetched (no way to the package
# archive), it says so and exits 77, which CTest reports as skipped. Prints how long each step took.
set -uo pipefail
# Everything below mounts in a mount namespace of its own: a run that is killed leaves no mount of the machine's
# /dev or /sys inside a folder that a later clean-up would remove.
if [ -z "${PESTREL_PACKAGE_NAMESPACE:-}" ] && [ "$(id -u)" -eq 0 ]; then
  PESTREL_PACKAGE_NAMESPACE=1 exec unshare --mount --propagation private bash "$0" "$@"
fi
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
sway_session=$source_dir/tests/support/sway-session
suite=bookworm
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }
t0=$(date +%s)
elapsed() { echo "$(($(date +%s) - t0)) s"; }

[ "$(id -u)" -eq 0 ] || skip "installing into a root needs root (chroot, mounts)"
for tool in cpack Xvfb xdotool dbus-daemon; do
  command -v "$tool" >/dev/null || skip "$tool is missing (make deps)"
done

root=$(bash "$source_dir/tests/support/debian-root" ensure bookworm-clean) || skip "no clean Debian 12 root could be made (see above)"
echo "root ready: $(elapsed)"

# World-readable, so that sway, which runs as an unprivileged user, reaches its folder inside.
work=$(mktemp -d /tmp/pestrel-package.XXXXXX)
chmod 755 "$work"
merged=$work/root
shared=$work/shared
archives="$(dirname "$root")/$suite-archives"
pids=()
mounted=()
sway_dir=""
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  [ -n "$sway_dir" ] && bash "$sway_session" stop "$sway_dir" >/dev/null 2>&1
  # Last mounted, first unmounted; the recursive binds take their nested mounts along.
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -R -l "${mounted[i]}" 2>/dev/null; done
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
mount_at() {  # mount_at TARGET MOUNT-ARGS...
  local target=$1
  shift
  mkdir -p "$target" && mount "$@" "$target" || fail "cannot mount $target"
  mounted+=("$target")
}

# The package, as `make deb` makes it.
# cpack installs the tree and so rewrites its install_manifest.txt, which the install test reads: one at a time.
flock "$build/install_manifest.lock" cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" \
  >"$work/cpack.log" 2>&1 ||
  { tail -20 "$work/cpack.log"; fail "cpack could not build the package"; }
deb=$(ls "$work"/deb/pestrel_*.deb 2>/dev/null | head -n 1)
[ -f "$deb" ] || fail "cpack made no pestrel_*.deb"
echo "package built ($(dpkg-deb -f "$deb" Version)): $(elapsed)"

# The layer of dependencies for this root and these fields, when an earlier run made it.
fields=$(dpkg-deb -f "$deb" Pre-Depends Depends Recommends)
key=$(printf '%s\n%s\n' "$(stat -c %Y "$root/.pestrel-stamp")" "$fields" | sha256sum | cut -c1-16)
layer="$(dirname "$root")/$suite-clean-deps-$key"
lower=$root
# Runs of other build trees may use a layer while this one runs: shared while in use, replaced only when no other
# run holds it.
exec 7>"$(dirname "$root")/$suite-clean-deps.lock"
flock -s 7
if [ -f "$layer/.pestrel-complete" ]; then
  lower=$layer:$root
  echo "dependencies from the layer $(basename "$layer")"
fi

mkdir -p "$work/upper" "$work/overlay-work" "$archives/partial" "$shared"
mount_at "$merged" -t overlay overlay -o "lowerdir=$lower,upperdir=$work/upper,workdir=$work/overlay-work"
mount_at "$merged/proc" -t proc proc
mount_at "$merged/dev" --rbind /dev
mount_at "$merged/sys" --rbind /sys
mount_at "$merged/var/cache/apt/archives" --bind "$archives"
mount_at "$merged/tmp/.X11-unix" --bind /tmp/.X11-unix
mount_at "$merged$shared" --bind "$shared"
cp "$deb" "$merged/tmp/"
inside() { chroot "$merged" "$@"; }

# As a user installs it: the package file, with what it depends on and recommends from the archive.
# (Without fsync after each file: the root is thrown away or kept whole.)
if ! inside env DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o Dpkg::Options::=--force-unsafe-io \
  "./tmp/$(basename "$deb")" \
  >"$work/apt.log" 2>&1; then
  if grep -qE "Failed to fetch|Temporary failure resolving|Could not resolve|Unable to connect" "$work/apt.log"; then
    grep -E "^(E|W):" "$work/apt.log" | head -5
    skip "the package's dependencies could not be fetched from the archive"
  fi
  tail -30 "$work/apt.log"
  fail "apt-get could not install the package into a clean Debian 12 root"
fi
echo "installed with $(grep -cE '^Setting up ' "$work/apt.log") packages: $(elapsed)"
for package in qt6-wayland libqt6svg6; do
  inside dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    fail "installing the package did not bring $package"
done
head -n 1 "$merged/usr/share/doc/pestrel/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "no machine-readable /usr/share/doc/pestrel/copyright"

# A session bus outside the root, its socket in the shared folder.
cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$shared/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$work/bus.conf" --nofork --nopidfile 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -S "$shared/bus" ] && break; sleep 0.05; done
[ -S "$shared/bus" ] || fail "the session bus did not start"

# run_installed NAME ENV...: the installed program inside the root with a fresh home, on the given display; its pid
# in $program_pid. Nothing of the build tree or of this machine's session goes along.
run_installed() {
  local name=$1
  shift
  mkdir -p "$shared/$name/data" "$shared/$name/config"
  mkdir -m 700 -p "$shared/$name/run"
  chroot "$merged" env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 XDG_RUNTIME_DIR="$shared/$name/run" \
    XDG_DATA_HOME="$shared/$name/data" XDG_CONFIG_HOME="$shared/$name/config" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$shared/bus" "$@" /usr/bin/Pestrel >"$work/$name.log" 2>&1 &
  program_pid=$!
  pids+=("$program_pid")
}
status_of() {  # status_of NAME ENV...
  local name=$1
  shift
  chroot "$merged" env -i PATH=/usr/bin:/bin HOME=/root XDG_RUNTIME_DIR="$shared/$name/run" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$shared/bus" "$@" /usr/bin/Pestrel --status 2>>"$work/$name.log"
}
expect_status() {  # expect_status NAME ENV...
  local status
  status=$(status_of "$@") || { cat "$work/$1.log"; fail "$1: --status failed against the installed program"; }
  case "$status" in
    '{"state":"idle",'*) ;;
    *) cat "$work/$1.log"; fail "$1: unexpected status: $status" ;;
  esac
}
stop_program() {
  kill "$program_pid" 2>/dev/null
  wait "$program_pid" 2>/dev/null
}
wait_for() {  # wait_for WHAT COMMAND...: polls COMMAND for up to 30 s while the program runs
  local what=$1
  shift
  for _ in $(seq 300); do
    "$@" && return 0
    kill -0 "$program_pid" 2>/dev/null || { cat "$work/$name.log" 2>/dev/null; fail "the installed program quit before $what"; }
    sleep 0.1
  done
  return 1
}

# On an X server.
n=120
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
name=x11
run_installed x11 DISPLAY=":$n"
x11_window() { DISPLAY=":$n" xdotool search --onlyvisible --pid "$program_pid" --name '^Pestrel$' >/dev/null 2>&1; }
wait_for "its window mapped on X11" x11_window || { cat "$work/x11.log"; fail "x11: no window from the installed program"; }
expect_status x11 DISPLAY=":$n"
stop_program
echo "x11: window mapped, --status answered: $(elapsed)"

# In a Wayland session.
sway_dir=$shared/sway
wayland_display=$(bash "$sway_session" start "$sway_dir" $$ | sed -n 's/^WAYLAND_DISPLAY=//p') || true
[ -n "$wayland_display" ] || fail "headless sway did not start"
name=wayland
run_installed wayland WAYLAND_DISPLAY="$wayland_display" XDG_SESSION_TYPE=wayland
wayland_window() {
  bash "$sway_session" msg "$sway_dir" -t get_tree 2>/dev/null | grep -q '"app_id": "io.pestrel.Pestrel"'
}
wait_for "its window mapped on Wayland" wayland_window ||
  { cat "$work/wayland.log"; fail "wayland: no native Wayland window from the installed program"; }
expect_status wayland WAYLAND_DISPLAY="$wayland_display" XDG_SESSION_TYPE=wayland
stop_program
echo "wayland: native window mapped, --status answered: $(elapsed)"

# Made from a clean root: keep what the dependencies brought as the layer for later runs. The package itself goes
# first, and nothing of this run (mounts, sockets, the package file) stays in it.
if [ "$lower" = "$root" ]; then
  inside dpkg --purge pestrel >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "the package did not purge"; }
  bash "$sway_session" stop "$sway_dir" >/dev/null 2>&1
  sway_dir=""
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -R "${mounted[i]}" || fail "cannot unmount ${mounted[i]}"; done
  mounted=()
  rm -rf --one-file-system "$work/upper/tmp" "$work/upper/proc" "$work/upper/dev" "$work/upper/sys" \
    "$work/upper/var/cache/apt/archives" "$work/upper/root"
  if flock -x -n 7; then
    rm -rf --one-file-system "$(dirname "$root")/$suite-clean-deps-"*
    touch "$work/upper/.pestrel-complete"
    mv "$work/upper" "$layer" && echo "kept the dependencies as the layer $(basename "$layer"): $(elapsed)"
  fi
fi
echo "package: ok in $(elapsed)"
