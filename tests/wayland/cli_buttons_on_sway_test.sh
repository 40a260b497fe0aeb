#!/usr/bin/env bash
# The command-line program's replay ends on headless sway, watched by a second
# client: an end releases only the buttons the replay holds (sway logs
# "Pressed button count was wrong" for a release without a press), a
# program killed (SIGKILL among others) while it holds left leaves it
# released, and a program stopped by a signal while sway is frozen says that the release could
# not be confirmed instead of saying the buttons are up, and warns of a button
# held only where it held one.
#
# Usage (on headless sway, as with-sway.sh runs it):
#   cli_buttons_on_sway_test.sh CLI WATCHER
set -uo pipefail
source "$(dirname "$0")/../support/end_process.sh"
source "$(dirname "$0")/../support/waiting.sh"

cli=$(realpath "$1")
watcher=$(realpath "$2")
cd "$(mktemp -d "${TMPDIR:-/tmp}/cli-buttons.XXXXXX")" || exit 1

CLI_PID=
WATCHER_PID=
SWAY_PID=$(basename "$SWAYSOCK" .sock)
SWAY_PID=${SWAY_PID##*.}
finish() {
  kill -CONT "$SWAY_PID" 2>/dev/null
  local pid
  for pid in $WATCHER_PID $CLI_PID; do end_process "$pid"; done
}
trap finish EXIT
has_ended() { ! kill -0 "$1" 2>/dev/null; }
fail() {
  echo "FAIL: $*" >&2
  for log in *.err watch.log; do [[ -s $log ]] && { echo "--- $log:" >&2; cat "$log" >&2; }; done
  exit 1
}
sway_log=$XDG_RUNTIME_DIR/sway.log
[[ -r $sway_log ]] || fail "sway's log $sway_log cannot be read"

# NAME COUNT CODE_OF_AWK: COUNT samples on a line, the code from awk's i.
write_pair() {
  awk -v n="$2" "BEGIN { for (i = 0; i < n; i++) printf \"%d,%d,%d\\r\\n\", 100 + i, 200 + i, $3 }" >"$1.trc"
  printf '%d\r\n' "$2" >"$1.stp"
}

"$watcher" --timeout 100 >watch.log 2>&1 &
WATCHER_PID=$!
wait_until 5 grep -q '^output ' watch.log || fail "the watcher's surface was not shown"

# Played to the end: one click and nothing held at the end, then a stop by
# SIGTERM with nothing held. The watcher sees one press and one release, and
# sway no release without a press.
write_pair click 20 '(i >= 5 && i < 10) ? 1 : 0'
timeout 20 "$cli" replay click --interval 10 2>click.err || fail "the replay of click failed"
write_pair idle 200 0
"$cli" replay idle --interval 10 2>idle.err &
CLI_PID=$!
sleep 0.5
kill -TERM "$CLI_PID"
wait "$CLI_PID"
status=$?
CLI_PID=
[[ $status -eq 143 ]] || fail "the replay stopped by SIGTERM exited $status"
grep -q '; both buttons are up$' idle.err || fail "the stopped replay did not say both buttons are up"
wait_until_quiet watch.log 5
[[ $(grep -c '^press ' watch.log) -eq 1 && $(grep -c '^release ' watch.log) -eq 1 ]] ||
  fail "the watcher saw other presses and releases than the one click"
grep -q 'Pressed button count was wrong' "$sway_log" && fail "sway was sent a release of a button that was up"

presses_reach() { [[ $(grep -c '^press ' watch.log) -ge $1 ]]; }

# Killed while it holds the left button, by SIGKILL, which nothing catches,
# and by signals seldom sent (the program releases itself for those): the
# watcher sees left released, by the program's guardian through a virtual
# pointer of its own where the program could not (sway keeps a killed
# pointer's button down in its seat), and sway is sent no second release.
write_pair held 500 1
left_presses() { grep -c '^press [^ ]* [^ ]* 1 ' watch.log; }
left_releases() { grep -c '^release [^ ]* [^ ]* 1 ' watch.log; }
left_released() { [[ $(left_releases) -eq $(left_presses) ]]; }
for signal in KILL SEGV SYS; do
  pressed=$(left_presses)
  "$cli" replay held --interval 10 2>"killed-$signal.err" &
  CLI_PID=$!
  wait_until 5 presses_reach $((pressed + 1)) || fail "the replay to be ended by SIG$signal did not press left"
  sleep 0.3
  kill "-$signal" "$CLI_PID"
  wait_until 5 has_ended "$CLI_PID" || fail "SIG$signal did not end the replay"
  wait "$CLI_PID"
  status=$?
  CLI_PID=
  [[ $status -eq $((128 + $(kill -l "$signal"))) ]] || fail "the replay ended by SIG$signal exited $status"
  wait_until 3 left_released || fail "left stayed held after SIG$signal ended the replay"
done
wait_until_quiet watch.log 1
left_released || fail "left was pressed again after the guardian's release"
grep -q 'Pressed button count was wrong' "$sway_log" && fail "sway was sent a release of a button that was up"

# NAME PRESSES: replays the pair NAME; once the watcher has seen PRESSES
# presses in all, and half a second later, stops sway, then the program with
# SIGTERM; leaves what the program said in NAME.err.
replay_stopped_while_frozen() {
  "$cli" replay "$1" --interval 10 2>"$1.err" &
  CLI_PID=$!
  wait_until 5 presses_reach "$2" || fail "the replay of $1 did not press as its pair says"
  sleep 0.5
  kill -STOP "$SWAY_PID"
  sleep 0.2
  kill -TERM "$CLI_PID"
  wait_until 10 has_ended "$CLI_PID" || fail "the replay of $1 did not end while sway was frozen"
  wait "$CLI_PID"
  status=$?
  CLI_PID=
  kill -CONT "$SWAY_PID"
  [[ $status -eq 143 ]] || fail "the replay of $1 stopped by SIGTERM while sway was frozen exited $status"
  [[ $(wc -l <"$1.err") -eq 1 ]] || fail "the replay of $1 said more than one line"
  grep -q 'both buttons are up' "$1.err" && fail "the replay of $1 said the buttons are up, but sway never took its end"
  grep -q 'has not confirmed' "$1.err" || fail "the replay of $1 did not say sway has not confirmed its end"
}

# Frozen with nothing held: the end sends no release, so the program must not
# warn that a button may be held.
replay_stopped_while_frozen idle 1
grep -q 'held' idle.err && fail "the replay holding nothing warned of a button held"

# Frozen with the left button held: the end's release stays unread in the
# socket, so the program must not say the buttons are up, and warns.
replay_stopped_while_frozen held $(($(grep -c '^press ' watch.log) + 1))
grep -q 'a button may still be held down' held.err || fail "the replay holding the left button did not warn of it"
exit 0
