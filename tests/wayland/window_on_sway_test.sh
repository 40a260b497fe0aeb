#!/usr/bin/env bash
# The window program as a native Wayland client of sway: it chooses the
# wlroots desktop, its window is an xdg-shell toplevel (there is no X display
# for it to fall back to), Auto replays the default pair through sway's seat,
# where a second client sees every sample's pixel and both button changes, and
# Start is refused in one error box while Loop stays off; closed by SIGTERM
# while sway is frozen, it says that its release could not be confirmed.
#
# Usage (on headless sway, as with-sway.sh --share FOLDER runs it):
#   window_on_sway_test.sh PROGRAM WATCHER FOLDER
# FOLDER is the program's working folder and keeps what the test saw: the
# pair, the logs and the screenshots.
set -uo pipefail
source "$(dirname "$0")/../support/end_process.sh"
source "$(dirname "$0")/../support/waiting.sh"

app=$(realpath "$1")
watcher=$(realpath "$2")
work=$3
cd "$work" || exit 1
find . -mindepth 1 -delete

APP_PID=
WATCHER_PID=
finish() {
  local status=$? pid
  for pid in $WATCHER_PID $APP_PID; do end_process "$pid"; done
  if [[ $status -eq 0 ]]; then echo "PASS window_on_sway (screenshots in $PWD)"; else echo "FAIL window_on_sway (files in $PWD)"; fi
}
trap finish EXIT

fail() {
  echo "FAIL: $*" >&2
  [[ -s app.log ]] && { echo "--- program output:" >&2; cat app.log >&2; }
  exit 1
}

# The program's windows in sway's tree, one line each:
# CON_ID SHELL APP_ID X Y WIDTH HEIGHT CONTENT_X CONTENT_Y TITLE, where X Y
# WIDTH HEIGHT span the window with its title bar and CONTENT_X CONTENT_Y is
# where its own surface begins.
program_windows() {
  swaymsg -t get_tree -r | python3 -c '
import json, sys
def walk(node):
    if node.get("pid") == int(sys.argv[1]):
        rect, deco, inner = node["rect"], node["deco_rect"], node["window_rect"]
        top = rect["y"] - deco["height"]
        print(node["id"], node.get("shell"), node.get("app_id"), rect["x"], top, rect["width"],
              rect["height"] + deco["height"], rect["x"] + inner["x"], rect["y"] + inner["y"], node.get("name"))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))' "$APP_PID"
}

window_count_is() {
  [[ $(program_windows | wc -l) -eq $1 ]]
}

window_lies_at() {
  [[ $(program_windows | head -n 1 | cut -d' ' -f4,5) == "$1 $2" ]]
}

# A child that has ended but is not yet reaped still answers kill -0.
has_ended() {
  [[ ! -e /proc/$1 || $(awk '{ print $3 }' "/proc/$1/stat") == Z ]]
}

screenshot() {
  timeout 10 grim "$1.png" || fail "screenshot $1 failed"
}

# wtype brings a keyboard of its own, which the seat gains only as it starts:
# the pause lets the program take that keyboard before the keys come.
keys_to_window() {
  swaymsg "[con_id=$main_window] focus" >/dev/null || fail "sway could not focus the program's window"
  timeout 10 wtype -s 300 "$@" || fail "wtype could not type $*"
  sleep 0.3
}

# The darkest grey (0 to 1) within a region WxH+X+Y of the window's surface.
darkest_in() {
  convert "$1" -crop "$2x$3+$((content_x + $4))+$((content_y + $5))" +repage -colorspace gray \
    -format '%[fx:minima]' info:
}

# A caption drawn disabled is grey, an enabled one black: Loop's caption,
# beside its box, against the enabled Load button's in the same shot.
check_loop_disabled() {
  local loop load
  loop=$(darkest_in "$1.png" 30 15 210 137)
  load=$(darkest_in "$1.png" 60 15 23 109)
  awk -v loop="$loop" -v load="$load" 'BEGIN { exit !(load < 0.25 && loop > load + 0.25) }' ||
    fail "in $1.png Loop's caption (darkest grey $loop) is not drawn disabled beside Load's ($load)"
}

# The pair: 30 samples on a slanting line, each its own pixel, the left button
# held from the eleventh to the twentieth.
for ((i = 0; i < 30; i++)); do
  printf '%d,%d,%d\r\n' $((60 + 9 * i)) $((700 - 11 * i)) $((i >= 10 && i < 20 ? 1 : 0))
done >default.trc
printf '30\r\n' >default.stp
samples=$(wc -l <default.trc)

[[ -n ${WAYLAND_DISPLAY:-} ]] || fail "the test runs on a Wayland display (with-sway.sh)"
# No DISPLAY reaches the program, and sway here runs no XWayland: a window
# that appears at all is a native Wayland one. The suppressions are for a
# sanitizer build: what the desktop's libraries keep until the end is not the
# program's leak.
env -u DISPLAY -u QT_QPA_PLATFORM \
  LSAN_OPTIONS="suppressions=$(realpath "$(dirname "$0")/../support/desktop_libraries.lsan.supp")" \
  "$app" --verbose >app.log 2>&1 &
APP_PID=$!
wait_until 10 window_count_is 1 || fail "the program's window did not appear on sway"
tr '\0' '\n' <"/proc/$APP_PID/environ" | grep -qE '^(DISPLAY|QT_QPA_PLATFORM)=' &&
  fail "the program was given DISPLAY or QT_QPA_PLATFORM"
grep -q '^Vellumar10: Desktop: wlroots ' app.log || fail "the program did not say it chose the wlroots desktop"
read -r main_window shell app_id left top width height content_x content_y _ < <(program_windows)
[[ $shell == xdg_shell && $app_id == vellumar10 ]] ||
  fail "the program's window is a $shell surface with app_id \"$app_id\", not a native xdg_shell toplevel of vellumar10"

# The watcher lies below the windows, as a desktop background: the pointer
# events over the program's window go to the program, so the window is moved
# to the top right corner and the samples lie outside it, where only the
# watcher is.
swaymsg "[con_id=$main_window] move position 740 40" >/dev/null || fail "sway could not move the program's window"
wait_until 5 window_lies_at 740 40 || fail "the program's window did not move"
read -r main_window shell app_id left top width height content_x content_y _ < <(program_windows)
awk -F, -v l="$left" -v t="$top" -v r=$((left + width)) -v b=$((top + height)) \
  '$1 >= l && $1 < r && $2 >= t && $2 < b { exit 1 }' default.trc ||
  fail "a sample lies under the program's window ($width x $height at $left,$top)"

"$watcher" --below-windows --timeout 100 >watch.log 2>&1 &
WATCHER_PID=$!
# The program's own pointer is the seat's only one, there from its start.
wait_until 5 grep -q '^pointer on' watch.log || { cat watch.log >&2; fail "the watcher did not start"; }
wait_until 5 grep -q '^output ' watch.log || { cat watch.log >&2; fail "the watcher's surface was not shown"; }
screenshot before-replay
check_loop_disabled before-replay

# What the watcher must see: a motion onto every sample's pixel, the press and
# the release at theirs, and nothing more: the replay ends holding no button,
# so its end releases none (sway would pass a release of a button that is up
# on to the surface under the pointer).
tr -d '\r' <default.trc | awk -F, '
  { print "motion", $1, $2 }
  $3 != code { print ($3 ? "press" : "release"), $1, $2, 1; code = $3 }' >expected-events.txt
# The pointer enters the watcher's surface wherever sway had it when the
# surface appeared; what counts begins at the first sample.
seen_events() {
  awk -v x0="${first_sample[0]}" -v y0="${first_sample[1]}" '
    $1 == "enter" || $1 == "motion" { if ($2 == x0 && $3 == y0) begun = 1; if (begun) print "motion", $2, $3 }
    ($1 == "press" || $1 == "release") && begun { print $1, $2, $3, $4 }' watch.log
}
IFS=, read -r -a first_sample < <(head -n 1 default.trc)
seen_count_reached() {
  [[ $(seen_events | wc -l) -ge $(wc -l <expected-events.txt) ]]
}

keys_to_window -M alt -k a -m alt
wait_until 15 seen_count_reached || { cat watch.log >&2; fail "Auto did not replay the pair onto the watcher"; }
wait_until_quiet watch.log 10 || fail "the replay did not end"
screenshot after-replay
if ! diff expected-events.txt <(seen_events) >replay-events.diff; then
  cat replay-events.diff >&2
  fail "the watcher saw other pointer events than the $samples samples call for"
fi
awk '$1 == "press" { held[$4] = 1 } $1 == "release" { held[$4] = 0 }
  END { for (b in held) if (held[b]) exit 1 }' watch.log || fail "a button is still held after the replay"
grep -q 'Pressed button count was wrong' "$XDG_RUNTIME_DIR/sway.log" &&
  fail "sway was sent a release of a button that was up"

keys_to_window -M alt -k r -m alt
wait_until 5 window_count_is 2 || fail "Start showed no error box"
screenshot start-refused
program_windows | awk '$1 != main && $NF == "Vellumar10" { found = 1 } END { exit !found }' main="$main_window" ||
  fail "the second window is not the program's error box: $(program_windows)"
[[ -e default.trc && $(wc -l <default.trc) -eq $samples ]] || fail "the refused Start changed the default pair"
# The box has the focus; Return closes it.
timeout 10 wtype -s 300 -k Return || fail "wtype could not close the error box"
wait_until 5 window_count_is 1 || fail "the error box did not close"
sleep 0.3
screenshot after-refusal
check_loop_disabled after-refusal

has_ended "$APP_PID" && fail "the program ended during the test"

# sway frozen while Auto holds the left button, then the program ended by
# SIGTERM: the release it sends at its close never reaches sway, so it must
# say on stderr that it could not be confirmed. The pair on disk now holds
# the left button at every sample; Auto reads it afresh.
for ((i = 0; i < samples; i++)); do printf '%d,%d,1\r\n' $((60 + 9 * i)) $((700 - 11 * i)); done >default.trc
presses_before=$(grep -c '^press ' watch.log)
keys_to_window -M alt -k a -m alt
pressed_again() { [[ $(grep -c '^press ' watch.log) -gt $presses_before ]]; }
wait_until 5 pressed_again || fail "Auto did not press the left button of the changed pair"
sway_pid=$(basename "$SWAYSOCK" .sock)
sway_pid=${sway_pid##*.}
kill -STOP "$sway_pid"
kill -TERM "$APP_PID"
sleep 3
kill -CONT "$sway_pid"
wait_until 10 has_ended "$APP_PID" || fail "the program did not end on SIGTERM"
wait "$APP_PID"
APP_PID=
grep -q '^Vellumar10: .*has not confirmed' app.log ||
  fail "the program closed while sway was frozen did not say that its release could not be confirmed"
grep -q 'runtime error:\|Sanitizer' app.log && fail "the program reported a memory or undefined-behaviour fault"
exit 0
