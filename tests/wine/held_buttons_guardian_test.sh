#!/usr/bin/env bash
# The Windows programs ended outright (TerminateProcess, as taskkill /F and
# the Task Manager do, or the Wine process killed, so none of their code runs)
# in the middle of a replay that holds the left button: their guardian,
# vellumar10-guard.exe, releases it, and only it: a right button held by the
# person stays down. A replay that ends by itself, and one whose guardian was
# killed, release their buttons as always; every guardian ends with its
# program.
#
# Under Wine a replayed press stays in Wine (no X client sees it), so what
# every Windows program sees of the buttons is watched by another Windows
# program of the same Wine (async_buttons watch), whose window takes the
# person's press made through X.
#
# Usage (with DISPLAY and WINEPREFIX set, see with-xvfb.sh and
# with-wine-prefix.sh):
#   held_buttons_guardian_test.sh CLI.exe WINDOW.exe ASYNC_BUTTONS.exe PANEL_PART.exe
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/end_process.sh"

cli=$(realpath "$1")
window_program=$(realpath "$2")
async_buttons=$(realpath "$3")
panel_part=$(realpath "$4")
work=$(mktemp -d "${TMPDIR:-/tmp}/vellumar-guardian.XXXXXX")
cd "$work" || exit 1

watcher=""
program=""
person_holds_right=""
cleanup() {
  [[ -n "$program" ]] && end_process "$program"
  [[ -n "$person_holds_right" ]] && xdotool mouseup 3
  # Whatever a failed case left held in Wine.
  wine "$async_buttons" release
  [[ -n "$watcher" ]] && end_process "$watcher"
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "held_buttons_guardian: $*" >&2
  exit 1
}

# The left button is down at every sample: long enough that a replay is
# still running when it is ended, short enough to end by itself when it is
# not.
awk 'BEGIN { for (i = 0; i < 300; i++) printf "%d,%d,1\r\n", 400 + i % 200, 300 + i % 100 }' >held.trc
printf '300\r\n' >held.stp
cp held.trc default.trc
cp held.stp default.stp

wine "$async_buttons" watch >watch.log 2>&1 &
watcher=$!
buttons() { tail -n 1 watch.log | tr -d '\r'; }
buttons_are() { [[ $(buttons) == "$1" ]]; }
wait_until 30 buttons_are "0 0" || fail "the watcher did not start (it says \"$(buttons)\")"
# The middle of the watcher's window, where the person presses.
timeout 30 xdotool search --sync --onlyvisible --name '^async buttons$' >/dev/null ||
  fail "the watcher's window did not show"
eval "$(xdotool getdisplaygeometry --shell)"
person_x=$((WIDTH - 100))
person_y=$((HEIGHT - 75))

# The guardians of this Wine prefix (Wine's processes show their Windows
# command line).
guardians() {
  local pid
  for pid in $(pgrep -f 'vellumar10-guard\.exe'); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$pid"
  done
}
no_guardian() { [[ -z $(guardians) ]]; }

start_cli_replay() {
  wine "$cli" replay held --interval 10 >cli.out 2>cli.err &
  program=$!
}

window=""
start_window_replay() {
  wine "$window_program" >window.log 2>&1 &
  program=$!
  window=$(timeout 60 xdotool search --sync --onlyvisible --classname vellumar10.exe | head -1) ||
    fail "the window did not open"
  # Wine frames the window itself: the client area lies inside the frame's
  # borders, below the caption.
  local X Y WIDTH HEIGHT SCREEN WINDOW x y
  eval "$(xdotool getwindowgeometry --shell "$window")"
  local border=$(((WIDTH - 250) / 2))
  read -r x y < <(wine "$panel_part" Auto | tr -d '\r')
  sleep 1
  xdotool mousemove $((X + border + x)) $((Y + HEIGHT - 323 - border + y)) click 1
  # The click's own press is the left button too: the replay's comes once it
  # moves the pointer to the recording's first places.
  wait_until 10 pointer_on_the_recording || fail "the window's replay did not move the pointer"
}
pointer_on_the_recording() {
  local X Y SCREEN WINDOW
  eval "$(xdotool getmouselocation --shell)"
  ((X >= 400 && X < 600 && Y >= 300 && Y < 400))
}

kill_program() { kill -KILL "$program"; }
terminate_cli() { wine taskkill /F /IM vellumar10-cli.exe >/dev/null; }
terminate_window() { wine taskkill /F /IM Vellumar10.exe >/dev/null; }

# Starts the replay, waits until it holds the left button, ends it, and
# checks what is held a second later.
ended_replay() {
  local name=$1 start=$2 end=$3 held_after=$4
  echo "== $name"
  "$start"
  wait_until 30 buttons_are "1 ${held_after#* }" ||
    fail "$name: the replay did not press the left button (the buttons are \"$(buttons)\")"
  sleep 0.3
  "$end"
  wait_until_gone 10 "$program" || fail "$name: the program did not end"
  wait "$program"
  program=""
  sleep 1
  buttons_are "$held_after" || fail "$name: the buttons are \"$(buttons)\" (left right), not \"$held_after\""
  wait_until 5 no_guardian || fail "$name: the guardian outlived its program"
}

ended_replay "the command line killed (the Wine process, SIGKILL)" start_cli_replay kill_program "0 0"
ended_replay "the command line ended by taskkill /F /IM vellumar10-cli.exe" start_cli_replay terminate_cli "0 0"
ended_replay "the window ended by taskkill /F /IM Vellumar10.exe" start_window_replay terminate_window "0 0"

xdotool mousemove "$person_x" "$person_y" mousedown 3
person_holds_right=yes
wait_until 10 buttons_are "0 1" || fail "the person's right button, pressed over the watcher's window, is not seen"
ended_replay "the command line killed while the person holds the right button" start_cli_replay kill_program "0 1"
xdotool mouseup 3
person_holds_right=""
wait_until 10 buttons_are "0 0" || fail "the person's right button is still down after they let go"

echo "== a replay that ends by itself"
start_cli_replay
wait_until 30 buttons_are "1 0" || fail "the replay did not press the left button"
wait_until 10 test -n "$(guardians)" || fail "no guardian runs beside the program"
wait_until_gone 30 "$program" || fail "the replay did not end"
wait "$program"
status=$?
program=""
((status == 0)) || fail "the replay ended with $status: $(tr -d '\r' <cli.err)"
buttons_are "0 0" || fail "after the replay's end the buttons are \"$(buttons)\""
wait_until 5 no_guardian || fail "the guardian outlived the replay that ended by itself"

echo "== the guardian killed: the replay goes on and releases its buttons itself"
start_cli_replay
wait_until 30 buttons_are "1 0" || fail "the replay did not press the left button"
wait_until 10 test -n "$(guardians)" || fail "no guardian runs beside the program"
kill -KILL $(guardians)
sleep 0.5
buttons_are "1 0" || fail "killing the guardian changed the buttons to \"$(buttons)\""
process_gone "$program" && fail "the replay ended with its guardian"
wait_until_gone 30 "$program" || fail "the replay did not end"
wait "$program"
status=$?
program=""
((status == 0)) || fail "the replay without its guardian ended with $status: $(tr -d '\r' <cli.err)"
buttons_are "0 0" || fail "after the replay without its guardian the buttons are \"$(buttons)\""

echo "held_buttons_guardian: all checks passed"
