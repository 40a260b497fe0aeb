#!/usr/bin/env bash
# A program told to end (SIGTERM, SIGHUP) while its replay holds a button must
# let go of the button first: XTest presses outlive the client that made them,
# so a button left down would stay down on the desktop after the program.
# Usage (on its own X server): terminated_during_replay_test.sh PROGRAM WATCHER ARTIFACT_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin terminated_during_replay "$@"

# The left button is down at every sample; Loop keeps the replay going.
awk 'BEGIN { for (i = 0; i < 40; i++) printf "%d,%d,1\r\n", 400 + 7 * i, 200 + 5 * i }' >default.trc
printf '40\r\n' >default.stp

left_pressed() { grep -q '^press [0-9]* [0-9]* 1 ' "watch-$signal.log"; }

for signal in TERM HUP; do
  start_app
  click_at 216 144
  start_watcher "watch-$signal.log"
  keys alt+a
  wait_until 10 left_pressed || { show_file "watch-$signal.log"; fail "the replay did not press the left button"; }
  sleep 0.3
  kill "-$signal" "$E2E_APP_PID"
  status=0
  timeout 10 tail --pid="$E2E_APP_PID" -f /dev/null || fail "the program did not end on SIG$signal"
  wait "$E2E_APP_PID" || status=$?
  E2E_APP_PID=""
  echo "SIG$signal: the program ended with status $status"
  stop_watcher
  [[ $(watched_final_state "watch-$signal.log" | cut -d' ' -f3-) == "0 0" ]] ||
    fail "after SIG$signal during a replay a button is still down: $(watched_final_state "watch-$signal.log") (x y left right)"
done
exit 0
