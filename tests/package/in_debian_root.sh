#!/usr/bin/env bash
# The Debian package on a system that never saw the source: a minimal Debian
# root of SUITE (bookworm unless given) made with mmdebstrap from this
# machine's apt sources (for another release than this machine's, from the
# Debian source that serves this machine's), the package
# installed there with apt without recommended packages (so its own
# dependencies must be complete), the window program started there on the
# caller's X display and driven from outside to record and replay, the
# command-line program checked when the package has it, and at the end the
# package removed and purged, which must leave none of its files. Installing
# it must bring no Qt 5, KDE Frameworks or KWin library; the KWin effect's
# package, when given, must be installable beside it (apt resolves its
# dependencies, KWin's libraries among them, without fetching them).
#
# Needs root (mmdebstrap --mode=root, chroot). Meant to run in a mount
# namespace of its own (unshare --mount, see package_test.sh), so that the
# root's mounts end with it whatever happens; they are also unmounted on exit.
# The X server's abstract socket reaches into the root without a mount.
# Usage (with DISPLAY set, see with-xvfb.sh):
#   in_debian_root.sh PACKAGE.deb ROOT_FOLDER ARTIFACT_FOLDER [SUITE [KWIN_EFFECT.deb]]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
deb=$(realpath "$1")
root=$(realpath -m "$2")
artifacts=$(realpath -m "$3")
suite=${4:-bookworm}
effect=${5:+$(realpath "$5")}
: "${DISPLAY:?runs on an X server, see tests/support/with-xvfb.sh}"
project_version=$(sed -n 's/^project(Vellumar10 VERSION \([0-9.]*\) .*/\1/p' "$top/CMakeLists.txt")

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

app=""
mounted=()
source "$(dirname "${BASH_SOURCE[0]}")/../support/end_process.sh"
cleanup() {
  local status=$? i
  [[ -n $app ]] && end_process "$app"
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount --lazy "${mounted[i]}"
  done
  if ((status == 0)); then
    rm -rf "$root"
  elif [[ -d $root ]]; then
    echo "the Debian root is kept in $root" >&2
  fi
}
trap cleanup EXIT

# Commands in the root run with a clean environment of their own: as root,
# or as nobody in the working folder /tmp/work on the caller's display.
in_root=(chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive)
# shellcheck disable=SC2016 # the inner shell expands "$@"
as_user_in_root=(chroot --userspec=65534:65534 "$root" /usr/bin/env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME=/tmp/work
  XDG_RUNTIME_DIR=/tmp/work/runtime DISPLAY="$DISPLAY" /bin/sh -c 'cd /tmp/work && exec "$@"' sh)
# dpkg's state of a package in the root: installed, config-files, not-installed...
package_state() {
  # shellcheck disable=SC2016 # dpkg-query's field, not the shell's
  timeout 60 "${in_root[@]}" dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null || true
}

[[ $(id -u) -eq 0 ]] || fail "making a Debian root needs root (mmdebstrap --mode=root and chroot)"
mkdir -p "$artifacts"
rm -f "$artifacts"/*

echo "== a minimal Debian $suite root (mmdebstrap --variant=apt)"
sources=()
if [[ $suite == "$(. /etc/os-release && echo "${VERSION_CODENAME:-}")" ]]; then
  grep -qs '^[[:space:]]*deb' /etc/apt/sources.list && sources+=(/etc/apt/sources.list)
  for file in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [[ -f $file ]] && sources+=("$file")
  done
else
  source "$top/scripts/debian13/root.sh"
  mirror=$(debian_mirror) || fail "this machine has no Debian source to make a $suite root from"
  sources+=("deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $suite main")
fi
((${#sources[@]} > 0)) || fail "this machine has no apt sources to make a Debian root from"
# A mount left below the root would make removing it reach outside.
findmnt -rn -o TARGET | grep -q "^$root/" && fail "something is still mounted below $root"
rm -rf "$root"
mkdir -p "$(dirname "$root")"
if ! timeout 300 mmdebstrap --variant=apt --mode=root "$suite" "$root" "${sources[@]}" \
  >"$artifacts/mmdebstrap.log" 2>&1; then
  tail -n 15 "$artifacts/mmdebstrap.log" >&2
  fail "could not make a minimal Debian $suite root with mmdebstrap from ${sources[*]}, so the package cannot be tried on this machine"
fi
echo "made from ${sources[*]}: $(du -sh "$root" | cut -f1)"

echo "== apt-get install ./$(basename "$deb")"
mount -t proc proc "$root/proc"
mounted+=("$root/proc")
# apt logs through a pseudo-terminal; the root gets its own instance.
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
mounted+=("$root/dev/pts")
cp "$deb" "$root/tmp/"
if ! timeout 300 "${in_root[@]}" /bin/sh -c "apt-get update -q && cd /tmp && apt-get install -y -q --no-install-recommends ./$(basename "$deb")" \
  >"$artifacts/install.log" 2>&1; then
  tail -n 20 "$artifacts/install.log" >&2
  fail "apt could not install the package"
fi
grep -E '^(Need to get|[0-9]+ upgraded)' "$artifacts/install.log"
for package in vellumar10 fonts-ipafont-gothic libqt6svg6; do
  [[ $(package_state "$package") == installed ]] ||
    fail "$package is not installed after installing the package"
done
for package in libqt5core5a libkf5notifications5 libkwineffects14 libkf6statusnotifieritem6 libkwin6 kwin-common; do
  [[ $(package_state "$package") != installed ]] ||
    fail "installing the package brought $package, which only the KWin effect's package needs"
done
if [[ -n $effect ]]; then
  cp "$effect" "$root/tmp/"
  timeout 120 "${in_root[@]}" /bin/sh -c "cd /tmp && apt-get install -s -q --no-install-recommends ./$(basename "$effect")" \
    >"$artifacts/kwin-effect-install.log" 2>&1 || {
    tail -n 20 "$artifacts/kwin-effect-install.log" >&2
    fail "apt cannot install the KWin effect's package beside the package"
  }
  # The KWin library it pins exactly (libkwineffects14 for KWin 5.27, libkwin6 for KWin 6).
  pinned=$(dpkg-deb -f "$effect" Depends | grep -o 'libkwin[a-z]*[0-9]* (= ' | head -n 1 | cut -d' ' -f1)
  for package in vellumar10-kwin-effect ${pinned:-"a pinned KWin library"}; do
    grep -q "^Inst $package " "$artifacts/kwin-effect-install.log" ||
      fail "apt would not install $package with the KWin effect's package: $(grep '^Inst' "$artifacts/kwin-effect-install.log")"
  done
  echo "the KWin effect's package installs beside it with $(grep -c '^Inst' "$artifacts/kwin-effect-install.log") packages (apt-get install -s)"
fi
verify=$(timeout 60 "${in_root[@]}" dpkg --verify vellumar10 2>&1) || true
[[ -z $verify ]] || fail "the installed files differ from the package's checksums: $verify"
timeout 60 "${in_root[@]}" dpkg-query -L vellumar10 | sort >"$artifacts/files.txt"
for path in /usr/bin/vellumar10 /usr/share/applications/vellumar10.desktop \
  /usr/share/icons/hicolor/scalable/apps/vellumar10.svg /usr/share/man/man1/vellumar10.1.gz; do
  [[ -f $root$path ]] || fail "$path is not installed"
done

echo "== the window program on the display, recording and replaying"
install -d -m 755 -o 65534 -g 65534 "$root/tmp/work"
install -d -m 700 -o 65534 -g 65534 "$root/tmp/work/runtime"
"${as_user_in_root[@]}" vellumar10 >"$artifacts/window.log" 2>&1 &
app=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --class Vellumar10 | head -n 1) ||
  fail "the installed program showed no window: $(cat "$artifacts/window.log")"
geometry=$(xwininfo -id "$window" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
  /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
[[ $geometry == "0 0 250 323" ]] || fail "the window lies at $geometry (x y w h), not at 0 0 250 323"
# Qt draws the SVG icon only with its SVG icon engine, from libqt6svg6 (from
# qt6-svg-plugins on Debian 13).
[[ $(xprop -id "$window" _NET_WM_ICON) == *"Icon ("* ]] || fail "the window has no icon"
sleep 0.5
timeout 10 import -window "$window" "$artifacts/window.png"
echo "window $geometry, caption $(xdotool getwindowname "$window"), with an icon; screenshot window.png"

# The hints are Japanese, drawn with the IPA font the package depends on.
# Qt shows them for the active window only.
timeout 5 xdotool windowfocus --sync "$window" || fail "could not focus the window"
xdotool mousemove 190 18
sleep 0.2
xdotool mousemove 197 20
# Another window of the program than its main one (the hint) is shown.
other_window_shown() {
  xdotool search --onlyvisible --class Vellumar10 | grep -vx "$window" >/dev/null
}
wait_until 5 other_window_shown || fail "no hint shows over Reset/Start"
timeout 10 import -window root -crop 1024x120+0+0 "$artifacts/hint.png"

keys() {
  timeout 5 xdotool windowfocus --sync "$window" || fail "could not focus the window"
  xdotool key --clearmodifiers "$@"
}
pointer() {
  eval "$(xdotool getmouselocation --shell)"
  echo "$X,$Y"
}
# The file's lines (CR LF or LF) include these, in this order.
in_order() {
  local file=$1
  shift
  awk -v want="$*" 'BEGIN { n = split(want, w, " "); i = 1 }
    { sub(/\r$/, "") }
    i <= n && $0 == w[i] { i++ }
    END { exit (i > n) ? 0 : 1 }' "$file"
}

xdotool mousemove 400 300
keys alt+r
sleep 0.2
for step in 450,330 520,360 down 600,420 up 700,500; do
  case $step in
    down) xdotool mousedown 1 ;;
    up) xdotool mouseup 1 ;;
    *) xdotool mousemove "${step%,*}" "${step#*,}" ;;
  esac
  sleep 0.15
done
keys alt+s
trace=$root/tmp/work/default.trc
wait_until 5 test -s "$root/tmp/work/default.stp" || fail "Stop wrote no default pair"
cp "$trace" "$root/tmp/work/default.stp" "$artifacts/"
samples=$(tr -d '\r\n' <"$root/tmp/work/default.stp")
in_order "$trace" 400,300,0 450,330,0 520,360,0 520,360,1 600,420,1 600,420,0 700,500,0 ||
  fail "the recording misses the path: $(uniq "$trace" | tr '\r\n' '  ')"
echo "recorded $samples samples of the path"

xdotool mousemove 900 700
keys alt+a
seen=$artifacts/replayed_positions.txt
# The replay takes as long as the recording: one sample per 20 ms.
deadline=$(($(date +%s%N) + samples * 20000000 + 1500000000))
while (($(date +%s%N) < deadline)); do pointer >>"$seen"; done
in_order "$seen" 400,300 450,330 520,360 600,420 700,500 ||
  fail "the replay missed recorded positions: $(uniq "$seen" | tr '\n' ' ')"
echo "the replay moved the pointer through the recorded positions"
timeout 10 import -window "$window" "$artifacts/after_replay.png"

kill -TERM "$app"
status=0
wait "$app" || status=$?
app=""
((status == 0)) || fail "the program ended with status $status on SIGTERM"
echo "the program ended with status 0 on SIGTERM"

echo "== without qt6-wayland (only recommended, so not installed here)"
[[ $(package_state qt6-wayland) != installed ]] || fail "qt6-wayland is installed, so its absence cannot be tried"
# shellcheck disable=SC2016 # the inner shell expands "$@"
without_display=(chroot --userspec=65534:65534 "$root" /usr/bin/env -i PATH=/usr/bin:/bin LANG=C.UTF-8
  HOME=/tmp/work XDG_RUNTIME_DIR=/tmp/work/runtime /bin/sh -c 'cd /tmp/work && exec "$@"' sh)
# A Wayland session with XWayland beside it: the window goes to the X display.
"${as_user_in_root[@]}" env WAYLAND_DISPLAY=wayland-test XDG_SESSION_TYPE=wayland \
  vellumar10 --desktop simulated --verbose >"$artifacts/xwayland.log" 2>&1 &
app=$!
timeout 30 xdotool search --sync --onlyvisible --class Vellumar10 >/dev/null ||
  fail "without qt6-wayland the window did not fall back to the X display: $(cat "$artifacts/xwayland.log")"
grep -q "qt6-wayland.*XWayland" "$artifacts/xwayland.log" ||
  fail "--verbose does not say that the window went to XWayland for want of qt6-wayland: $(cat "$artifacts/xwayland.log")"
kill -TERM "$app"
status=0
wait "$app" || status=$?
app=""
((status == 0)) || fail "the program on XWayland ended with status $status on SIGTERM"
# name | environment | what the one line says
cases=(
  "no X display for XWayland|WAYLAND_DISPLAY=wayland-test|qt6-wayland"
  "no display at all|XDG_SESSION_TYPE=tty|neither DISPLAY nor WAYLAND_DISPLAY is set"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name environment words <<<"$entry"
  status=0
  said=$(timeout 60 "${without_display[@]}" env "$environment" vellumar10 --desktop simulated 2>&1) || status=$?
  ((status == 1)) || fail "$name: status $status (134 is Qt's abort), not 1: $said"
  [[ $(wc -l <<<"$said") -eq 1 && $said == "Vellumar10: "*"$words"* ]] ||
    fail "$name: the program did not say in one line \"$words\": $said"
  echo "$name: $said"
done

if [[ -x $root/usr/bin/vellumar10-cli ]]; then
  echo "== the command-line program (it is in the package)"
  [[ -f $root/usr/share/man/man1/vellumar10-cli.1.gz ]] || fail "vellumar10-cli has no man page"
  version=$(timeout 60 "${as_user_in_root[@]}" vellumar10-cli --version) || fail "vellumar10-cli --version failed"
  [[ $version == *"$project_version"* ]] || fail "vellumar10-cli --version says \"$version\", not $project_version"
  info=$(timeout 60 "${as_user_in_root[@]}" vellumar10-cli info default) || fail "vellumar10-cli info rejects the recording"
  grep -qw -- "$samples" <<<"$info" || fail "vellumar10-cli info does not count $samples samples: $info"
  printf '1,2,0\r\nx,3,0\r\n' >"$root/tmp/work/bad.trc"
  printf '2\r\n' >"$root/tmp/work/bad.stp"
  status=0
  error=$(timeout 60 "${as_user_in_root[@]}" vellumar10-cli info bad 2>&1 >/dev/null) || status=$?
  ((status == 1)) || fail "vellumar10-cli info ends with $status on an invalid pair, not 1"
  [[ $error == *bad.trc* && $error == *2* ]] || fail "vellumar10-cli info does not name the file and line: $error"
  echo "$version; info counts $samples samples; an invalid pair: $error"
else
  echo "== vellumar10-cli is not in the package: its checks are skipped"
fi

echo "== apt-get remove and purge leave nothing of the package"
# Files of the package that are still there; folders only when no other
# package has them.
leftovers() {
  local path
  while read -r path; do
    [[ $path == /. ]] && continue
    if [[ -d $root$path && ! -L $root$path ]]; then
      timeout 60 "${in_root[@]}" dpkg-query -S "$path" >/dev/null 2>&1 || echo "$path/"
    elif [[ -e $root$path || -L $root$path ]]; then
      echo "$path"
    fi
  done <"$artifacts/files.txt"
  find "$root/var/lib/dpkg/info" -name 'vellumar10.*' -printf '/var/lib/dpkg/info/%f\n'
}
timeout 120 "${in_root[@]}" apt-get remove -y -q vellumar10 >"$artifacts/remove.log" 2>&1 || fail "apt-get remove failed"
left=$(leftovers)
[[ -z $left ]] || fail "apt-get remove left these behind: $left"
# Once removed, apt no longer knows a package installed from a file: purging
# is tried on a new installation.
timeout 120 "${in_root[@]}" /bin/sh -c "cd /tmp && apt-get install -y -q --no-install-recommends ./$(basename "$deb")" \
  >"$artifacts/purge.log" 2>&1 || fail "apt could not install the package again"
timeout 120 "${in_root[@]}" apt-get purge -y -q vellumar10 >>"$artifacts/purge.log" 2>&1 || fail "apt-get purge failed"
left=$(leftovers)
[[ -z $left ]] || fail "apt-get purge left these behind: $left"
[[ $(package_state vellumar10) =~ ^(not-installed)?$ ]] ||
  fail "dpkg still knows vellumar10 after the purge"
echo "none of the package's $(wc -l <"$artifacts/files.txt") paths is left"
echo "in_debian_root: all checks passed; screenshots and logs in $artifacts"
