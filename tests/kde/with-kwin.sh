#!/usr/bin/env bash
# Runs a command on a throwaway headless KWin (kwin_wayland --virtual): two
# 1024x768 outputs side by side, no input devices, on a session bus of its
# own, with the programs named by --grant granted KWin's fake input the way an
# installed program is: through a desktop entry.
#
# Usage: with-kwin.sh [--grant DESKTOP_FILE PROGRAM]... [--share FOLDER] [--xwayland]
#                     [--install BUILD_DIR] [--no-edge-barrier] COMMAND [ARGS...]
#   --grant  installs a copy of DESKTOP_FILE whose Exec= is PROGRAM's
#            absolute path into the session's own data folder (KWin grants
#            the interfaces an entry lists only to the program its Exec=
#            names by absolute path), and the service cache builder of
#            KWin's KDE Frameworks (kbuildsycoca5 for KWin 5, kbuildsycoca6
#            for KWin 6) builds the entries' cache before KWin starts.
#   --share  FOLDER (made when missing) belongs to the command's user while it
#            runs; afterwards it is the caller's again.
#   --xwayland  KWin starts its own Xwayland, as a Plasma session does, and
#            the command sees its display in DISPLAY.
#   --install installs BUILD_DIR (cmake --install) into a prefix in the
#            session's folder, whose KWin effect KWin loads (QT_PLUGIN_PATH);
#            the command sees the prefix as VELLUMAR_PREFIX.
#   --no-edge-barrier  turns off the barrier KWin 6.1 and later keep
#            between the outputs (Plasma's default: 100 pixels, and the
#            corners), for a test whose stand-in for a person's mouse jumps
#            from one output onto the other in one motion.
# VELLUMAR_KWIN_COMPOSE, where set, is KWin's KWIN_COMPOSE (Q: QPainter, no
# OpenGL).
#
# /usr/bin/kwin_wayland carries the file capability cap_sys_resource, which a
# container may refuse to grant ("Operation not permitted"); a copy (cp drops
# the capability) in the session's folder runs instead. As root KWin and the
# command run as the system user vellumar-test (created when missing), as
# with-sway.sh does. The session has its own XDG_RUNTIME_DIR, HOME, data,
# configuration and cache folders (0700, that user's). The command sees
# WAYLAND_DISPLAY, XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS,
# XDG_CURRENT_DESKTOP=KDE, XDG_SESSION_TYPE=wayland, VELLUMAR_KWIN_PID (so
# a test can end KWin), VELLUMAR_KWIN_MAJOR (5 or 6) and VELLUMAR_KWIN_VERSION
# (6.3.6, say); it is ended after VELLUMAR_KWIN_TIMEOUT seconds (120
# unless set). KWin and the bus are stopped by their PIDs and the folder
# removed when the command ends or the script is interrupted.
set -uo pipefail

grants=()
shared=
xwayland=()
installed=
edge_barrier=
while [[ $# -gt 0 ]]; do
  case $1 in
    --grant)
      [[ $# -ge 3 ]] || { echo "with-kwin.sh: --grant needs a desktop file and a program" >&2; exit 2; }
      grants+=("$2" "$(realpath "$3")")
      shift 2
      ;;
    --share)
      [[ $# -ge 2 ]] || { echo "with-kwin.sh: --share needs a folder" >&2; exit 2; }
      shared=$2
      shift
      ;;
    --xwayland) xwayland=(--xwayland) ;;
    --no-edge-barrier) edge_barrier='[EdgeBarrier]\nEdgeBarrier=0\nCornerBarrier=false\n' ;;
    --install)
      [[ $# -ge 2 ]] || { echo "with-kwin.sh: --install needs a build folder" >&2; exit 2; }
      installed=$(realpath "$2")
      shift
      ;;
    *) break ;;
  esac
  shift
done
if [[ $# -eq 0 ]]; then
  echo "usage: with-kwin.sh [--grant DESKTOP_FILE PROGRAM]... [--share FOLDER] [--xwayland] [--install BUILD_DIR] [--no-edge-barrier] COMMAND [ARGS...]" >&2
  exit 2
fi
command -v kwin_wayland >/dev/null ||
  { echo "with-kwin.sh: kwin_wayland is not installed (scripts/install-deps.sh --with-kde)" >&2; exit 1; }
# KWin reads the service cache of the KDE Frameworks it is built on, whose
# major version is KWin's own.
kwin_major=5
grep -qa 'libKF6Service\.so' "$(command -v kwin_wayland)" && kwin_major=6
kbuildsycoca=kbuildsycoca$kwin_major
# Its version is its library's (libkwin.so.6.3.6).
kwin_version=$(readlink -f "$(ldd "$(command -v kwin_wayland)" | awk '$1 ~ /^libkwin\.so/ { print $3; exit }')")
kwin_version=${kwin_version##*.so.}
for tool in "$kbuildsycoca" dbus-daemon setpriv timeout; do
  command -v "$tool" >/dev/null ||
    { echo "with-kwin.sh: $tool is not installed (scripts/install-deps.sh --with-kde)" >&2; exit 1; }
done

source "$(dirname "${BASH_SOURCE[0]}")/../support/end_process.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/waiting.sh"

source "$(dirname "${BASH_SOURCE[0]}")/../support/test_user.sh"
use_test_user with-kwin.sh --reaching-the-tree

KWIN_PID=
BUS_PID=
dir=
stop_session() {
  [[ -n $KWIN_PID ]] && end_process "$KWIN_PID"
  [[ -n $BUS_PID ]] && end_process "$BUS_PID"
  [[ -n $dir ]] && rm -rf "$dir"
  [[ -n $shared && -d $shared ]] && chown -R "$(id -u):$(id -g)" "$shared"
}
trap stop_session EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

dir=$(mktemp -d /tmp/vellumar-kwin.XXXXXX) || exit 1
mkdir -p "$dir/share/applications" "$dir/config/menus" "$dir/cache"
# KDE Frameworks 6 indexes no application without a menu, and a bare system
# has none: this one holds every entry of the data folders.
printf '<Menu><Name>Applications</Name><DefaultAppDirs/><Include><All/></Include></Menu>\n' \
  >"$dir/config/menus/applications.menu"
# KWin pushes the pointer a pixel back off a screen edge that has an action
# (the top left corner does), which a test moving to the corner would take
# for the person moving the mouse. The edge barrier between the outputs
# (KWin 6.1 and later) keeps Plasma's default unless asked otherwise.
printf '[Windows]\nElectricBorderPushbackPixels=0\n%b' "$edge_barrier" >"$dir/config/kwinrc"
plugin_path=()
if [[ -n $installed ]]; then
  cmake --install "$installed" --prefix "$dir/prefix" >"$dir/install.log" 2>&1 ||
    { cat "$dir/install.log" >&2; echo "with-kwin.sh: cmake --install $installed failed" >&2; exit 1; }
  effect=$(find "$dir/prefix" -path '*/kwin/effects/plugins/*.so' -print -quit)
  [[ -n $effect ]] || { echo "with-kwin.sh: $installed installs no KWin effect" >&2; exit 1; }
  plugin_path=(QT_PLUGIN_PATH="${effect%/kwin/effects/plugins/*}" VELLUMAR_PREFIX="$dir/prefix")
  # The installed programs are granted by their installed entries, each
  # named for its program.
  for entry in "$dir"/prefix/share/applications/*.desktop; do
    grants+=("$entry" "$dir/prefix/bin/$(basename "$entry" .desktop)")
  done
fi
# Only the copy: the installed program keeps its capability.
cp /usr/bin/kwin_wayland "$dir/kwin_wayland"
for ((i = 0; i < ${#grants[@]}; i += 2)); do
  entry=$dir/share/applications/vellumar-test-$((i / 2))-$(basename "${grants[i + 1]}").desktop
  # Quoted, as the desktop entry specification wants a path with a space.
  while IFS= read -r line; do
    [[ $line == Exec=* ]] && line="Exec=\"${grants[i + 1]}\""
    printf '%s\n' "$line"
  done <"${grants[i]}" >"$entry"
  grep -q '^X-KDE-Wayland-Interfaces=' "$entry" ||
    { echo "with-kwin.sh: ${grants[i]} grants no Wayland interfaces" >&2; exit 1; }
done
chown -R "$owner": "$dir" && chmod 0700 "$dir" || exit 1
if [[ -n $shared ]]; then
  mkdir -p "$shared" && chown "$owner": "$shared" || { echo "with-kwin.sh: cannot hand $shared to $owner" >&2; exit 1; }
fi

session_env=(PATH=/usr/local/bin:/usr/bin:/bin HOME="$dir" XDG_RUNTIME_DIR="$dir"
  XDG_DATA_DIRS="$dir/share:/usr/share" XDG_CONFIG_HOME="$dir/config" XDG_CACHE_HOME="$dir/cache"
  DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bus" XDG_CURRENT_DESKTOP=KDE XDG_SESSION_TYPE=wayland
  "${plugin_path[@]}" ${VELLUMAR_KWIN_COMPOSE:+KWIN_COMPOSE=$VELLUMAR_KWIN_COMPOSE})
run_as_user() {
  "${as_user[@]}" env -i "${session_env[@]}" "$@"
}

run_as_user "$kbuildsycoca" --noincremental >"$dir/kbuildsycoca.log" 2>&1 ||
  { cat "$dir/kbuildsycoca.log" >&2; echo "with-kwin.sh: $kbuildsycoca failed" >&2; exit 1; }

# Started without the function, so that $! is the process itself.
"${as_user[@]}" env -i "${session_env[@]}" dbus-daemon --session --nofork --nopidfile --address="unix:path=$dir/bus" >"$dir/bus.log" 2>&1 &
BUS_PID=$!
wait_until 5 test -S "$dir/bus" || { cat "$dir/bus.log" >&2; echo "with-kwin.sh: the session bus did not start" >&2; exit 1; }

"${as_user[@]}" env -i "${session_env[@]}" sh -c 'dir=$1; shift; exec "$dir/kwin_wayland" --virtual "$@" \
  --no-lockscreen --socket wayland-kde --width 1024 --height 768 --output-count 2 >"$dir/kwin.log" 2>&1' \
  sh "$dir" "${xwayland[@]}" &
KWIN_PID=$!
kwin_is_up() {
  kill -0 "$KWIN_PID" 2>/dev/null && [[ -S $dir/wayland-kde ]] &&
    run_as_user dbus-send --session --print-reply --dest=org.kde.KWin /Scripting \
      org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1
}
if ! wait_until 20 kwin_is_up; then
  echo "with-kwin.sh: KWin did not come up; its log:" >&2
  tail -n 20 "$dir/kwin.log" >&2
  exit 1
fi

# KWin listens on its X display's socket itself and starts Xwayland there
# (KWin 6 only once the first X client connects): the display is the one
# whose socket is among KWin's open files.
x_display=()
if [[ ${#xwayland[@]} -gt 0 ]]; then
  xwayland_display() {
    local fd target inodes=" " number
    for fd in /proc/"$KWIN_PID"/fd/*; do
      target=$(readlink "$fd" 2>/dev/null) || continue
      [[ $target == "socket:["*"]" ]] && inodes+="${target//[^0-9]/} "
    done
    number=$(awk -v inodes="$inodes" '$8 ~ /^@?\/tmp\/\.X11-unix\/X[0-9]+$/ && index(inodes, " " $7 " ") {
      sub(/.*\/X/, "", $8); print $8; exit }' /proc/net/unix)
    [[ -n $number ]] || return 1
    x_display=("DISPLAY=:$number")
  }
  if ! wait_until 20 xwayland_display; then
    echo "with-kwin.sh: KWin opened no X display for Xwayland; its log:" >&2
    tail -n 20 "$dir/kwin.log" >&2
    exit 1
  fi
fi

run_as_user "${x_display[@]}" WAYLAND_DISPLAY=wayland-kde VELLUMAR_KWIN_PID="$KWIN_PID" \
  VELLUMAR_KWIN_MAJOR="$kwin_major" VELLUMAR_KWIN_VERSION="$kwin_version" TMPDIR="$dir" \
  timeout --kill-after=5 "${VELLUMAR_KWIN_TIMEOUT:-120}" "$(realpath "$1")" "${@:2}"
status=$?
if [[ $status -ne 0 ]]; then
  echo "--- $dir/kwin.log (last lines):" >&2
  tail -n 20 "$dir/kwin.log" >&2
fi
exit "$status"
