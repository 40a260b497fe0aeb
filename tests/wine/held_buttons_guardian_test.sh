#!/usr/bin/env bash
# The Windows programs ended outright (TerminateProcess, as taskkill /F and
# the Task Manager do, or the Wine process killed, so none of their code runs)
# in the middle of a replay that holds the left button: their guardian,
# vellumar10-guard.exe, releases it, and only what the replay holds: a right
# button the person holds stays down, and so does a left one they hold while
# the replay holds none. A replay that ends by itself, and one whose guardian
# was killed, release their buttons themselves; every guardian ends with its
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
person_holds=""
cleanup() {
  [[ -n "$program" ]] && end_process "$program"
  [[ -n "$person_holds" ]] && xdotool mouseup "$person_holds"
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

# In held.trc the left button is down at every sample, in free.trc at none;
# long enough that a replay still runs when it is ended, short enough to end
# by itself when it is not.
for pair in held,1 free,0; do
  awk -v b="${pair#*,}" 'BEGIN { for (i = 0; i < 300; i++) printf "%d,%d,%d\r\n", 400 + i % 200, 300 + i % 100, b }' \
    >"${pair%,*}.trc"
  printf '300\r\n' >"${pair%,*}.stp"
done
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

# How the test knows that the replay runs (set by each start).
replay_runs=""
# The command line says so when its timer starts (with --verbose): under a
# button the person holds through X, X's pointer does not follow Wine's.
start_cli_replay() {
  wine "$cli" replay "${1:-held}" --interval 10 --verbose >cli.out 2>cli.err &
  program=$!
  replay_runs=cli_timer_started
}
cli_timer_started() { grep -q "timer's thread runs" cli.err; }
start_cli_replay_holding_nothing() { start_cli_replay free; }

window=""
client_x=""
client_y=""
start_window_replay() {
  wine "$window_program" >window.log 2>&1 &
  program=$!
  window=$(timeout 60 xdotool search --sync --onlyvisible --classname vellumar10.exe | head -1) ||
    fail "the window did not open"
  # Wine frames the window itself: the client area lies inside the frame's
  # borders, below the caption.
  local X Y WIDTH HEIGHT x y
  eval "$(xdotool getwindowgeometry --shell "$window")"
  local border=$(((WIDTH - 250) / 2))
  client_x=$((X + border))
  client_y=$((Y + HEIGHT - 323 - border))
  read -r x y < <(wine "$panel_part" Auto | tr -d '\r')
  sleep 1
  # The click's own press is the left button too: the replay's comes once it
  # has moved the pointer to the recording's places.
  xdotool mousemove $((client_x + x)) $((client_y + y)) click 1
  replay_runs=pointer_on_the_recording
}
pointer_on_the_recording() {
  local X Y
  eval "$(xdotool getmouselocation --shell)"
  ((X >= 400 && X < 600 && Y >= 300 && Y < 400))
}

kill_program() { kill -KILL "$program"; }
terminate_cli() { wine taskkill /F /IM vellumar10-cli.exe >/dev/null; }
terminate_window() { wine taskkill /F /IM Vellumar10.exe >/dev/null; }
# The replay's press, on the empty desktop, takes the focus from the window
# as a person's would: once the replay has ended, a click on the window's
# background gives it back, and Alt+F4 closes the window.
close_window_after_its_replay() {
  wait_until 30 buttons_are "0 0" || fail "the window's replay did not end with both buttons up"
  xdotool mousemove $((client_x + 100)) $((client_y + 40)) click 1
  xdotool windowfocus "$window"
  xdotool key alt+F4
}

# Starts the replay, waits until it runs with the buttons held as given
# ("LEFT RIGHT"), ends it, and checks what is held a second later.
ended_replay() {
  local name=$1 start=$2 end=$3 held_during=$4 held_after=$5
  echo "== $name"
  "$start"
  wait_until 30 "$replay_runs" || fail "$name: the replay did not start"
  wait_until 30 buttons_are "$held_during" ||
    fail "$name: the buttons are \"$(buttons)\" during the replay, not \"$held_during\""
  sleep 0.3
  "$end"
  wait_until_gone 10 "$program" || fail "$name: the program did not end"
  wait "$program"
  program=""
  sleep 1
  buttons_are "$held_after" || fail "$name: the buttons are \"$(buttons)\" (left right), not \"$held_after\""
  wait_until 5 no_guardian || fail "$name: the guardian outlived its program"
}

ended_replay "the command line killed (the Wine process, SIGKILL)" start_cli_replay kill_program "1 0" "0 0"
ended_replay "the command line ended by taskkill /F /IM vellumar10-cli.exe" start_cli_replay terminate_cli "1 0" "0 0"
ended_replay "the window ended by taskkill /F /IM Vellumar10.exe" start_window_replay terminate_window "1 0" "0 0"
# The window's own end releases what it holds; its guardian ends with it.
ended_replay "the window closed (Alt+F4) after its replay" start_window_replay close_window_after_its_replay "1 0" \
  "0 0"

# What the person holds stays held: a button the replay never pressed, and
# the left one while the replay holds none.
person_presses() {
  xdotool mousemove "$person_x" "$person_y" mousedown "$1"
  person_holds=$1
  wait_until 10 buttons_are "$2" || fail "the person's button $1, pressed over the watcher's window, is not seen"
}
person_lets_go() {
  xdotool mouseup "$person_holds"
  person_holds=""
  wait_until 10 buttons_are "0 0" || fail "a button is still down after the person let go: \"$(buttons)\""
}
person_presses 3 "0 1"
ended_replay "the command line killed while the person holds the right button" start_cli_replay kill_program \
  "1 1" "0 1"
person_lets_go
person_presses 1 "1 0"
ended_replay "the command line killed holding nothing while the person holds the left button" \
  start_cli_replay_holding_nothing kill_program "1 0" "1 0"
person_lets_go

# A replay of the command line that runs to its end, after its guardian was
# killed where asked: it exits 0 with both buttons up, released by itself.
replay_to_its_end() {
  local name=$1 guardian_killed=${2:-}
  echo "== $name"
  start_cli_replay
  wait_until 30 buttons_are "1 0" || fail "$name: the replay did not press the left button"
  wait_until 10 test -n "$(guardians)" || fail "$name: no guardian runs beside the program"
  if [[ -n $guardian_killed ]]; then
    local guardian
    for guardian in $(guardians); do kill -KILL "$guardian"; done
    sleep 0.5
    buttons_are "1 0" || fail "$name: killing the guardian changed the buttons to \"$(buttons)\""
    process_gone "$program" && fail "$name: the replay ended with its guardian"
  fi
  wait_until_gone 30 "$program" || fail "$name: the replay did not end"
  wait "$program"
  local status=$?
  program=""
  ((status == 0)) || fail "$name: the replay ended with $status: $(tr -d '\r' <cli.err)"
  # The watcher reads the buttons every 10 ms.
  wait_until 2 buttons_are "0 0" || fail "$name: after the replay's end the buttons are \"$(buttons)\""
  wait_until 5 no_guardian || fail "$name: a guardian outlived the replay"
}
replay_to_its_end "a replay that ends by itself"
replay_to_its_end "the guardian killed: the replay goes on and releases its buttons itself" guardian_killed

echo "held_buttons_guardian: all checks passed"
