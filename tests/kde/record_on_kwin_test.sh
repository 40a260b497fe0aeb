#!/usr/bin/env bash
# Recording on headless KWin through the project's KWin effect, installed
# into the session's prefix (with-kwin.sh --install), the programs granted
# fake input by their installed entries:
#   - the installed command line, and the installed window's Start and
#     Stop, record what a hand (kwin_input_driver, a
#     second fake input) does over a client window covering both outputs:
#     every sample at a position the hand put the pointer at, in the hand's
#     order, each position held for a few ticks seen, the buttons down only
#     where the hand held them, every press counted, three 2 ms clicks
#     between ticks among them; the effect's tray entry registers with the
#     system tray (a stand-in watcher) while a recording watches, and only
#     then;
#   - Esc ends a recording without a duration, status 0, the pair written;
#   - a recording killed (SIGKILL): the effect ends its watch, the tray
#     entry goes;
#   - with the effect's watch open, a replay in a loop stops within a tick
#     or two of the hand moving the mouse, status 0, the button it held let
#     go (the safety stop judging the effect's positions);
#   - the effect serves no other program: not a bus call from another
#     program, not a copy of the command line at another path, not a
#     process that inherited the bus connection of one of the installed
#     programs (bus_heir standing in for it) after it exec'd away;
#   - the effect unloaded, or KWin killed, during a recording: one line,
#     status 1, the pair written.
#
# Usage (on the KWin with-kwin.sh starts):
#   record_on_kwin_test.sh WATCHER INPUT_DRIVER ELSEWHERE_CLI BUS_HEIR INHERITED_WATCH TRAY
# ELSEWHERE_CLI is the command line at another path than the installed one,
# granted fake input as well.
set -uo pipefail
source "$(dirname "$0")/../support/end_process.sh"
source "$(dirname "$0")/../support/waiting.sh"
source "$(dirname "$0")/kwin_state.sh"

watcher=$(realpath "$1")
hand=$(realpath "$2")
elsewhere=$(realpath "$3")
heir=$(realpath "$4")
inherited=$(realpath "$5")
tray=$(realpath "$6")
cli=$VELLUMAR_PREFIX/bin/vellumar10-cli
cd "$TMPDIR" || exit 1

WATCHER_PID=
CLI_PID=
APP_PID=
TRAY_PID=
finish() {
  local pid
  for pid in $CLI_PID $APP_PID $WATCHER_PID $TRAY_PID; do end_process "$pid"; done
  "$hand" B-272 B-273 2>/dev/null
}
trap finish EXIT

fail() {
  echo "FAIL: $*" >&2
  for log in watch.log cli.log app.log tray.log; do
    [[ -s $log ]] && { echo "--- $log:" >&2; tail -n 40 "$log" >&2; }
  done
  exit 1
}

bus() { dbus-send --session --print-reply --dest=org.kde.KWin "$@"; }
# Whether the program holds a watch's socket (the effect's are SOCK_SEQPACKET).
# Whether process PID holds a watch: a seqpacket socket whose other end is
# KWin's (the program's other seqpacket sockets, such as its guardian's, end
# in processes of its own).
watching() {
  ss -x -p 2>/dev/null | awk -v pid="pid=$1," '
    $1 != "u_seq" { next }
    index($0, "\"kwin_wayland\"") { kwin[$6] = 1 }
    index($0, pid) { mine[$8] = 1 }
    END { for (peer in mine) if (peer in kwin) exit 0; exit 1 }'
}
effect_loaded() {
  bus /Effects org.freedesktop.DBus.Properties.Get string:org.kde.kwin.Effects string:loadedEffects |
    grep -q '"vellumar10_pointer"'
}

# Whether the tray holds an entry of the effect's: one registered and not
# gone again.
tray_entry_shown() {
  awk '$1 == "registered" { n++ } $1 == "gone" { n-- } END { exit !(n > 0) }' tray.log
}
tray_entry_gone() { ! tray_entry_shown; }

# Makes the window of the process PID the active one, through a KWin script.
give_focus_to() {
  # KWin 6 names them windowList and activeWindow, KWin 5 clientList and
  # activeClient.
  printf '%s\n' "var six = typeof workspace.windowList === 'function';" \
    "(six ? workspace.windowList() : workspace.clientList()).forEach(function (c) {" \
    "  if (c.pid !== $1) return;" \
    "  if (six) workspace.activeWindow = c; else workspace.activeClient = c;" \
    "});" >focus.js
  local id
  id=$(bus /Scripting org.kde.kwin.Scripting.loadScript string:"$PWD/focus.js" string:vellumar-test-focus |
    awk '$1 == "int32" { print $2 }')
  [[ -n $id ]] || fail "KWin did not load the focus script"
  # Plasma 6 names the script's object /Scripting/ScriptN, Plasma 5 /N.
  bus "/Scripting/Script$id" org.kde.kwin.Script.run >/dev/null 2>&1 ||
    bus "/$id" org.kde.kwin.Script.run >/dev/null || fail "KWin did not run the focus script"
  sleep 0.2
  bus /Scripting org.kde.kwin.Scripting.unloadScript string:vellumar-test-focus >/dev/null
}

# Starts a recording of NAME for SECONDS in the background, and waits until
# its watch is open: the one opened to learn whether the effect serves the
# program, and closed at once, comes a few milliseconds before.
start_recording() {
  "$cli" record "$1" --interval 20 --duration "$2" >cli.log 2>&1 &
  CLI_PID=$!
  wait_until 5 watching "$CLI_PID" || fail "the recording opened no watch"
  sleep 0.3
  watching "$CLI_PID" || fail "the recording holds no watch"
}

await_end() {
  wait_until "$1" test ! -e "/proc/$CLI_PID" -o "$(awk '{ print $3 }' "/proc/$CLI_PID/stat" 2>/dev/null)" = Z ||
    fail "the recording went on after $2"
  wait "$CLI_PID"
  status=$?
  CLI_PID=
}

# The hand's path over the client window: each position held for four
# ticks, the left button held over two of them, the right over two, and
# three clicks of 2 ms, each between two ticks.
positions=(100,100 300,150 500,200 900,300 1100,350 1500,400 1900,500 700,600 200,700)
left_at=" 300,150 500,200 1500,400 1900,500 700,600 "
right_at=" 900,300 1100,350 "
hand_path() {
  "$hand" ~80 @300,150 ~80 B+272 ~80 @500,200 ~80 B-272 ~80 @900,300 ~80 B+273 ~80 @1100,350 ~80 B-273 ~80 \
    @1500,400 ~80 B+272 ~2 B-272 ~80 @1900,500 ~80 B+272 ~2 B-272 ~80 @700,600 ~80 B+272 ~2 B-272 ~80 @200,700 ||
    fail "kwin_input_driver could not drive the pointer"
}

# Whether the recording TRACE is the hand's path: every sample at one of its
# positions, in its order, each seen at two ticks at least, the buttons down
# only where the hand held them, four left presses and one right.
check_recording() {
  tr -d '\r' <"$1" | awk -F, -v positions="${positions[*]}" -v left_at="$left_at" -v right_at="$right_at" '
    BEGIN { n = split(positions, list, " "); for (i = 1; i <= n; i++) index_of[list[i]] = i; at = 1 }
    {
      p = $1 "," $2
      if (!(p in index_of)) { print "sample " NR " at " p ", where the hand never put the pointer"; bad = 1; next }
      if (index_of[p] < at) { print "sample " NR " at " p " comes after a later position of the hand"; bad = 1 }
      at = index_of[p]; seen[p]++
      left = $3 == 1 || $3 == 3; right = $3 == 2 || $3 == 3
      if (left && index(left_at, " " p " ") == 0) { print "sample " NR " has the left button down at " p; bad = 1 }
      if (right && index(right_at, " " p " ") == 0) { print "sample " NR " has the right button down at " p; bad = 1 }
      if (left && !was_left) left_presses++
      if (right && !was_right) right_presses++
      was_left = left; was_right = right
    }
    END {
      for (i = 1; i <= n; i++) if (seen[list[i]] < 2) { print "position " list[i] " has " seen[list[i]] + 0 " samples"; bad = 1 }
      if (left_presses != 4) { print left_presses + 0 " left presses, not 4 (one held, three 2 ms clicks)"; bad = 1 }
      if (right_presses != 1) { print right_presses + 0 " right presses, not 1"; bad = 1 }
      exit bad
    }' >"$1.check" || { cat "$1.check" >&2; fail "the recording $1 differs from what the hand did"; }
}

wait_until 5 effect_loaded || fail "KWin did not load the effect"
"$tray" >tray.log 2>&1 &
TRAY_PID=$!
wait_until 5 grep -q '^watching' tray.log || fail "the stand-in tray did not start"

echo "== a hand's moves, held buttons and 2 ms clicks"
"$watcher" --timeout 100 >watch.log 2>&1 &
WATCHER_PID=$!
wait_until 5 grep -q '^output Virtual-1 1024 0 1024 768' watch.log || fail "the watcher did not cover both outputs"
"$hand" @100,100 || fail "kwin_input_driver could not move the pointer"
start_recording hand 3
tray_entry_shown || fail "the effect shows no tray entry while the recording watches"
hand_path
await_end 6 "its duration"
[[ $status -eq 0 ]] || fail "record ended with $status, not 0"
check_recording hand.trc
wait_until 3 tray_entry_gone || fail "the tray entry stayed after the recording"

echo "== the window's Start and Stop"
env -u DISPLAY -u QT_QPA_PLATFORM "$VELLUMAR_PREFIX/bin/vellumar10" --verbose >app.log 2>&1 &
APP_PID=$!
wait_until 10 grep -qs '^Vellumar10: Desktop: KDE ' app.log || fail "the window did not choose the KDE desktop"
"$hand" @100,100 || fail "kwin_input_driver could not move the pointer"
# KWin gives the new window the focus once it is shown; its watch is the
# sign that Alt+R reached it.
for ((try = 0; try < 10; try++)); do
  sleep 0.5
  "$hand" +56 +19 -19 -56 || fail "kwin_input_driver could not type Alt+R"
  wait_until 2 watching "$APP_PID" && break
done
watching "$APP_PID" || fail "Alt+R started no recording"
sleep 0.3
hand_path
# The hand's clicks on the watcher took the focus from the window.
give_focus_to "$APP_PID"
"$hand" ~100 +56 +31 -31 -56 || fail "kwin_input_driver could not type Alt+S"
wait_until 5 test -s default.stp || fail "Stop wrote no default pair"
check_recording default.trc
wait_until 3 eval '! watching "$APP_PID"' || fail "the window still watches the pointer after Stop"
end_process "$APP_PID"
APP_PID=
end_process "$WATCHER_PID"
WATCHER_PID=

echo "== Esc ends a recording"
"$cli" record escaped --interval 20 >cli.log 2>&1 &
CLI_PID=$!
wait_until 5 watching "$CLI_PID" || fail "the recording opened no watch"
wait_until 3 escape_registered || fail "the recording did not take Esc"
"$hand" +1 -1 || fail "kwin_input_driver could not press Esc"
await_end 3 "Esc was pressed"
[[ $status -eq 0 ]] || fail "Esc ended the recording with $status, not 0"
[[ -s escaped.trc && -s escaped.stp ]] || fail "the recording ended by Esc was not written"
wait_until 3 escape_gone || fail "Esc is still KWin's after the recording"

echo "== a recording killed"
start_recording killed-by-signal 30
tray_entry_shown || fail "the effect shows no tray entry while the recording watches"
kill -KILL "$CLI_PID"
wait "$CLI_PID"
CLI_PID=
wait_until 3 tray_entry_gone || fail "the effect kept the watch of a killed recording"

echo "== a replay in a loop stopped by the hand"
"$watcher" --timeout 100 >watch.log 2>&1 &
WATCHER_PID=$!
wait_until 5 grep -q '^output Virtual-1 1024 0 1024 768' watch.log || fail "the watcher did not cover both outputs"
{
  printf '300,300,0\r\n'
  for ((i = 0; i < 60; i++)); do printf '%d,310,1\r\n' $((300 + i)); done
} >held.trc
printf '61\r\n' >held.stp
"$cli" replay held --interval 20 --loop >cli.log 2>&1 &
CLI_PID=$!
wait_until 5 grep -q '^press 300 310 1' watch.log || fail "the replay did not press the left button"
watching "$CLI_PID" || fail "the replay holds no watch of the effect"
sleep 1.5
"$hand" @900,100 || fail "kwin_input_driver could not move the pointer"
await_end 3 "the mouse was moved by hand"
[[ $status -eq 0 ]] || fail "the stop by hand ended the replay with $status, not 0"
wait_until 3 grep -q '^release [0-9]* [0-9]* 1' watch.log || fail "the left button was not released after the stop by hand"
after=$(awk '$1 == "motion" && seen { n++ } $0 ~ /^motion 900 100 / { seen = 1 } END { print n + 0 }' watch.log)
[[ $after -le 2 ]] || fail "the replay moved the pointer $after times after the hand did"
end_process "$WATCHER_PID"
WATCHER_PID=

echo "== other programs get nothing"
bus /org/kde/Vellumar10/PointerWatch org.kde.Vellumar10.PointerWatch.OpenWatch >call.log 2>&1 &&
  fail "a bus call from another program opened a watch"
grep -q 'org.kde.Vellumar10.PointerWatch.Refused' call.log || fail "the effect did not refuse another program: $(cat call.log)"
"$elsewhere" record elsewhere --duration 1 >cli.log 2>&1
status=$?
[[ $status -eq 1 && $(wc -l <cli.log) -eq 1 ]] || fail "a copy at another path ended with $status, or said more than one line"
grep -q 'Only the programs of Vellumar10 installed beside this KWin effect' cli.log ||
  fail "a copy at another path was not refused: $(cat cli.log)"
[[ ! -e elsewhere.trc ]] || fail "a copy at another path wrote a recording"

# The stand-in takes the command line's installed place for this case.
cp "$cli" installed-cli && cp "$heir" "$cli" || fail "cannot put bus_heir in the command line's place"
"$cli" python3 "$inherited" >heir.log 2>&1
status=$?
cp installed-cli "$cli" || fail "cannot put the command line back"
[[ $status -eq 0 && $(tr '\n' ' ' <heir.log) == "granted refused " ]] ||
  fail "the installed program and its heir were answered: $(tr '\n' ' ' <heir.log)"

echo "== the effect unloaded during a recording"
start_recording unloaded 30
bus /Effects org.kde.kwin.Effects.unloadEffect string:vellumar10_pointer >call.log 2>&1 || fail "KWin did not unload the effect: $(cat call.log)"
await_end 3 "the effect was unloaded"
[[ $status -eq 1 && $(wc -l <cli.log) -eq 1 ]] || fail "the recording ended with $status, or said more than one line, after the effect went"
grep -q 'KWin effect was unloaded' cli.log || fail "the line does not say the effect went: $(cat cli.log)"
[[ -s unloaded.trc && -s unloaded.stp ]] || fail "the recording cut short by the unload was not written"
bus /Effects org.kde.kwin.Effects.loadEffect string:vellumar10_pointer >/dev/null || fail "KWin did not load the effect again"

echo "== KWin killed during a recording"
start_recording killed 30
kill -KILL "$VELLUMAR_KWIN_PID"
await_end 5 "KWin was killed"
[[ $status -eq 1 && $(wc -l <cli.log) -eq 1 ]] || fail "the recording ended with $status, or said more than one line, after KWin was killed"
grep -q 'KWin' cli.log || fail "the line does not say KWin went: $(cat cli.log)"
[[ -s killed.trc && -s killed.stp ]] || fail "the recording cut short by KWin's end was not written"
echo "PASS record_on_kwin"
