#!/usr/bin/env bash
# The command-line program on headless KWin, granted fake input by its desktop
# entry (with-kwin.sh --grant), watched by a second client covering both
# outputs:
#   - it chooses the KDE desktop where XDG_CURRENT_DESKTOP names KDE, and
#     only there, and replays a pair across both outputs, and one across
#     them near their corners, every sample on its pixel, the presses and
#     releases at their samples, through KWin's edge barrier (Plasma's
#     default) on KWin 6.1 and later;
#   - SIGTERM while it holds the left button ends it with that button up,
#     and KWin no longer holds the script it loaded to read the pointer;
#   - SIGKILL (and SIGSEGV, SIGSYS sent from outside) while it holds the
#     left button leaves that button up, released by the program's guardian
#     where the program could not;
#   - Esc stops a replay, exit 0, the button let go, and is KWin's global
#     shortcut only while the replay runs;
#   - the mouse moved by hand (a second fake input, kwin_input_driver), on
#     the replay's output or onto the other, stops a replay within a tick or
#     two, exit 0, the button it held let go;
#   - without the project's KWin effect, record refuses in one line saying
#     how to enable it, and writes nothing;
#   - KWin killed during a replay ends it with one line and status 1;
#   - without a grant KWin does not offer fake input, and the program says so
#     in one line, without advice for other desktops, and does not replay
#     into KWin's Xwayland instead unless asked for x11 by name.
#
# Usage (on the KWin with-kwin.sh starts): cli_on_kwin_test.sh CLI UNGRANTED_CLI WATCHER INPUT_DRIVER
# UNGRANTED_CLI is a copy of the program no desktop entry names.
set -uo pipefail
source "$(dirname "$0")/../support/end_process.sh"
source "$(dirname "$0")/../support/waiting.sh"
source "$(dirname "$0")/watched_events.sh"
source "$(dirname "$0")/kwin_state.sh"

cli=$(realpath "$1")
ungranted=$(realpath "$2")
watcher=$(realpath "$3")
hand=$(realpath "$4")
cd "$TMPDIR" || exit 1

WATCHER_PID=
CLI_PID=
finish() {
  local pid
  for pid in $CLI_PID $WATCHER_PID; do end_process "$pid"; done
}
trap finish EXIT

fail() {
  echo "FAIL: $*" >&2
  for log in watch.log cli.log; do
    [[ -s $log ]] && { echo "--- $log:" >&2; tail -n 40 "$log" >&2; }
  done
  exit 1
}

start_watcher() {
  "$watcher" --timeout 100 >watch.log 2>&1 &
  WATCHER_PID=$!
  wait_until 5 grep -q '^output Virtual-1 1024 0 1024 768' watch.log || fail "the watcher did not cover both outputs"
}

# Starts a replay of the pair held in the background.
start_held_replay() {
  "$cli" replay held --interval 20 >cli.log 2>&1 &
  CLI_PID=$!
}

# Waits at most SECONDS for the replay to end by itself, then sets status to
# its exit status; fails saying WHAT went on otherwise.
await_replay_end() {
  wait_until "$1" test ! -e "/proc/$CLI_PID" -o "$(awk '{ print $3 }' "/proc/$CLI_PID/stat" 2>/dev/null)" = Z ||
    fail "the replay went on after $2"
  wait "$CLI_PID"
  status=$?
  CLI_PID=
}

echo "== a pair across both outputs"
# 40 samples from the first output's left part to the second's right part,
# the left button held from the 6th to the 15th, the right from the 26th to
# the 30th, the 12th on the last column of the first output and the 13th on
# the first of the second.
for ((i = 0; i < 40; i++)); do
  x=$((40 + 45 * i))
  ((i == 11)) && x=1023
  ((i == 12)) && x=1024
  code=0
  ((i >= 5 && i < 15)) && code=1
  ((i >= 25 && i < 30)) && code=2
  printf '%d,%d,%d\r\n' "$x" $((700 - 17 * i)) "$code"
done >across.trc
printf '40\r\n' >across.stp
# Back and forth near the outputs' corners, where KWin 6.1 and later hold the
# pointer longest, the left button held over one crossing.
printf '%s\r\n' 1000,760,0 1030,762,1 1000,5,1 1040,3,0 1000,750,0 >corners.trc
printf '5\r\n' >corners.stp
for pair in across corners; do
  start_watcher
  expected_events "$pair.trc" >expected.txt
  "$cli" --verbose replay "$pair" --interval 10 >cli.log 2>&1 || fail "the replay of $pair failed"
  grep -q '^vellumar10-cli: Desktop: KDE ' cli.log || fail "the program did not choose the KDE desktop"
  wait_until_quiet watch.log 3
  IFS=, read -r -a first <"$pair.trc"
  diff expected.txt <(seen_events "${first[0]}" "${first[1]}") >"$pair.diff" ||
    { cat "$pair.diff" >&2; fail "the watcher saw other events than the pair $pair's"; }
  nothing_held || fail "a button is held after the replay of $pair"
  end_process "$WATCHER_PID"
  WATCHER_PID=
done

echo "== chosen for a KDE session only"
# XDG_CURRENT_DESKTOP is a list; without KDE in it the wlroots backend alone
# is tried, and KWin offers it no virtual pointer.
XDG_CURRENT_DESKTOP=X-Test:kde "$cli" --verbose replay across --interval 5 >cli.log 2>&1 ||
  fail "the replay failed where XDG_CURRENT_DESKTOP lists kde"
grep -q '^vellumar10-cli: Desktop: KDE ' cli.log || fail "KDE was not chosen where XDG_CURRENT_DESKTOP lists kde"
XDG_CURRENT_DESKTOP=KDEX "$cli" --verbose replay across --interval 5 >cli.log 2>&1 &&
  fail "a replay ran where XDG_CURRENT_DESKTOP does not name KDE"
grep -q 'zwlr_virtual_pointer_manager_v1' cli.log || fail "the wlroots backend was not the one tried"
grep -q 'KDE\|KWin' cli.log && fail "KDE was tried where XDG_CURRENT_DESKTOP does not name it"

echo "== SIGTERM with the left button down"
start_watcher
{
  printf '300,300,0\r\n'
  for ((i = 0; i < 200; i++)); do printf '%d,310,1\r\n' $((300 + i)); done
} >held.trc
printf '201\r\n' >held.stp
start_held_replay
wait_until 5 grep -q '^press 300 310 1' watch.log || fail "the replay did not press the left button"
script_loaded cursor "$CLI_PID" || fail "KWin does not hold the program's pointer script during the replay"
replay_pid=$CLI_PID
kill -TERM "$CLI_PID"
await_replay_end 5 SIGTERM
script_gone() { ! script_loaded cursor "$replay_pid"; }
wait_until 3 script_gone || fail "KWin still holds the pointer script of the program that ended"
[[ $status -eq 143 ]] || fail "SIGTERM ended the replay with status $status, not 143"
wait_until 3 grep -q '^release [0-9]* 310 1' watch.log || fail "the left button was not released"
nothing_held || fail "a button is held after SIGTERM"
end_process "$WATCHER_PID"
WATCHER_PID=

echo "== SIGKILL and signals seldom sent, with the left button down"
# The program releases what it holds at the signals it catches; SIGKILL
# leaves that to its guardian, which releases through a fake input of its
# own, since KWin 5.27 keeps a killed program's fake-input button down (KWin
# 6.3 lets it go as the connection closes; docs/behaviour.md, "What a killed
# program leaves held"). SIGKILL goes last:
# the case after the table reads the Esc it leaves.
for signal in SEGV SYS KILL; do
  start_watcher
  start_held_replay
  wait_until 5 grep -q '^press 300 310 1' watch.log || fail "the replay did not press the left button"
  wait_until 3 escape_registered || fail "the replay to be ended by SIG$signal did not take Esc"
  kill "-$signal" "$CLI_PID"
  await_replay_end 5 "SIG$signal"
  [[ $status -eq $((128 + $(kill -l "$signal"))) ]] || fail "SIG$signal ended the replay with status $status"
  wait_until 3 grep -q '^release [0-9]* 310 1' watch.log || fail "left stayed held after SIG$signal ended the replay"
  wait_until_quiet watch.log 1
  nothing_held || fail "a button is held after SIG$signal ended the replay"
  end_process "$WATCHER_PID"
  WATCHER_PID=
done
# Its Esc stays KWin's global shortcut until the next replay takes Esc over
# and gives it back at its end; the Esc case below then finds Esc the next
# replay's, and free again after it.
escape_registered || fail "KWin let the killed program's Esc go by itself; the documented behaviour has changed"
"$cli" replay across --interval 5 >cli.log 2>&1 || fail "the replay after the killed one failed"
wait_until 3 escape_gone || fail "Esc stayed KWin's after the replay that followed the killed one"

echo "== Esc, taken only while the replay runs"
start_watcher
escape_registered && fail "Esc is taken before the replay"
start_held_replay
wait_until 5 grep -q '^press 300 310 1' watch.log || fail "the replay did not press the left button"
wait_until 3 script_loaded escape "$CLI_PID" || fail "the replay did not take Esc"
wait_until 3 escape_registered || fail "KWin's global shortcuts do not hold the replay's Esc"
"$hand" +1 -1 || fail "kwin_input_driver could not press Esc"
await_replay_end 3 "Esc was pressed"
[[ $status -eq 0 ]] || fail "Esc ended the replay with $status, not 0"
wait_until 3 grep -q '^release [0-9]* 310 1' watch.log || fail "the left button was not released after Esc"
nothing_held || fail "a button is held after Esc"
wait_until 3 escape_gone || fail "Esc is still KWin's after the replay"
end_process "$WATCHER_PID"
WATCHER_PID=

echo "== the mouse moved by hand"
# On the replay's output, and onto the other one, where KWin 6.1 and later
# take the edge barrier's 100 pixels off the hand's move, which stops the
# replay as well.
across_seen=1500
[[ $(printf '%s\n' 6.1 "$VELLUMAR_KWIN_VERSION" | sort -V | head -n 1) == 6.1 ]] && across_seen=1400
for move in 900,900 1500,$across_seen; do
  IFS=, read -r x seen_x <<<"$move"
  start_watcher
  start_held_replay
  wait_until 5 grep -q '^press 300 310 1' watch.log || fail "the replay did not press the left button"
  "$hand" "@$x,100" || fail "kwin_input_driver could not move the pointer"
  await_replay_end 3 "the mouse was moved by hand to $x,100"
  [[ $status -eq 0 ]] || fail "the stop by hand ended the program with $status, not 0"
  wait_until 3 grep -q '^release [0-9]* [0-9]* 1' watch.log || fail "the left button was not released after the stop by hand"
  nothing_held || fail "a button is held after the stop by hand"
  grep -q "^motion $seen_x 100 " watch.log || fail "the watcher did not see the hand's move to $x,100 at $seen_x,100"
  # A tick already under way when the hand moved may still move the pointer;
  # the next one sees the hand's move and stops.
  after=$(awk -v at="^motion $seen_x 100 " '$1 == "motion" && seen { n++ } $0 ~ at { seen = 1 } END { print n + 0 }' watch.log)
  [[ $after -le 2 ]] || fail "the replay moved the pointer $after times after the hand did"
  end_process "$WATCHER_PID"
  WATCHER_PID=
done

echo "== recording refused without the effect"
"$cli" record taken --duration 1 >cli.log 2>&1
status=$?
[[ $status -eq 1 ]] || fail "record ended with $status on KDE, not 1"
[[ $(wc -l <cli.log) -eq 1 ]] || fail "record said more than one line on KDE"
grep -q 'Vellumar10 KWin effect.*Desktop Effects.*log-out' cli.log || fail "record did not say how to enable the effect"
[[ ! -e taken.trc && ! -e taken.stp ]] || fail "the refused recording wrote a pair"

echo "== without a grant, beside KWin's Xwayland"
[[ ${DISPLAY:-} == :* ]] || fail "with-kwin.sh gave no DISPLAY of KWin's Xwayland"
start_watcher
"$ungranted" replay across >cli.log 2>&1
status=$?
[[ $status -eq 1 ]] || fail "the ungranted program ended with $status, not 1"
[[ $(wc -l <cli.log) -eq 1 ]] || fail "the ungranted program said more than one line"
grep -q 'X-KDE-Wayland-Interfaces' cli.log || fail "the ungranted program did not say how KWin grants fake input"
grep -q -- "The X display $DISPLAY is XWayland's.*--desktop x11" cli.log ||
  fail "the refusal does not say why XWayland was not used"
grep -q -i 'sway\|gnome\|wlroots\|zwlr' cli.log && fail "the refusal on KDE gives advice for other desktops"
wait_until_quiet watch.log 1
[[ -z $(seen_events 40 700) ]] || fail "the refused program moved the pointer"
end_process "$WATCHER_PID"
WATCHER_PID=
# Asked for by name, XWayland is used: what it replays reaches only X11
# windows.
"$ungranted" --desktop x11 --verbose replay across --interval 5 >cli.log 2>&1 ||
  fail "the replay into XWayland asked for by name failed"
grep -q "^vellumar10-cli: Desktop: X11 on display $DISPLAY (asked for by name)" cli.log ||
  fail "the replay asked for x11 did not take KWin's Xwayland"

echo "== KWin killed during a replay"
start_held_replay
sleep 1
kill -KILL "$VELLUMAR_KWIN_PID"
await_replay_end 5 "KWin was killed"
[[ $status -eq 1 ]] || fail "the program ended with $status after KWin was killed, not 1"
[[ $(wc -l <cli.log) -eq 1 ]] || fail "the program said more than one line after KWin was killed"
grep -q 'KWin' cli.log || fail "the program's line does not say KWin went away"
echo "PASS cli_on_kwin"
