#!/usr/bin/env bash
# However the program's window ends while its replay holds a button (a signal,
# the close box, the window destroyed from outside), the program must let go
# of the button and end: XTest presses outlive the client that made them, so
# a button left down would stay down on the desktop after the program, and a
# program left running without its window would drive the pointer on.
# Usage (on its own X server): ended_during_replay_test.sh PROGRAM WATCHER ARTIFACT_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin ended_during_replay "$@"

# The left button is down at every sample; Loop keeps the replay going.
awk 'BEGIN { for (i = 0; i < 40; i++) printf "%d,%d,1\r\n", 400 + 7 * i, 200 + 5 * i }' >default.trc
printf '40\r\n' >default.stp

# Each way to end the window: its name (also the watcher log's), and the command.
endings=(
  "sigterm|kill -TERM \$E2E_APP_PID"
  "sighup|kill -HUP \$E2E_APP_PID"
  "sigquit|kill -QUIT \$E2E_APP_PID"
  "sigpipe|kill -PIPE \$E2E_APP_PID"
  "sigalrm|kill -ALRM \$E2E_APP_PID"
  "sigusr1|kill -USR1 \$E2E_APP_PID"
  "sigusr2|kill -USR2 \$E2E_APP_PID"
  "close-box|close_box"
  "destroyed|xdotool windowclose \$E2E_APP_WIN"
)

left_pressed() { grep -q '^press [0-9]* [0-9]* 1 ' "watch-$name.log"; }

for ending in "${endings[@]}"; do
  name=${ending%%|*}
  command=${ending#*|}
  start_app
  click_part Loop
  start_watcher "watch-$name.log"
  keys alt+a
  wait_until 10 left_pressed || { show_file "watch-$name.log"; fail "$name: the replay did not press the left button"; }
  sleep 0.3
  eval "$command"
  status=0
  timeout 10 tail --pid="$E2E_APP_PID" -f /dev/null || fail "$name: the program did not end"
  wait "$E2E_APP_PID" || status=$?
  E2E_APP_PID=""
  stop_watcher
  check_no_sanitizer_report
  [[ $status -eq 0 ]] || fail "$name: the program ended with status $status"
  [[ $(watched_final_state "watch-$name.log" | cut -d' ' -f3-) == "0 0" ]] ||
    fail "$name: after the window ended during a replay a button is still down: $(watched_final_state "watch-$name.log") (x y left right)"
  echo "$name: the program let go of the button and ended"
done
exit 0
