#!/usr/bin/env bash
# The command-line program records a path that xdotool drives, buttons
# included, until Esc; the pair it writes is in the window's format, holds the
# path's states in order, and the window program loads it and replays it
# exactly, as a second X client sees.
# Usage (on its own X server): cli_record_test.sh CLI WINDOW WATCHER ARTIFACT_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cli_lib.sh"
cli_begin cli_record "$@"

path=(
  "move 400 200" "move 430 220" "down 1" "move 470 260" "move 510 300" "up 1"
  "move 550 320" "down 3" "move 590 350" "up 3" "move 630 380"
  "down 1" "down 3" "move 660 400" "up 1" "up 3" "move 700 420" "move 999 0" "move 301 767"
  "move 700 420"
)

# shellcheck disable=SC2086 # a step is a verb and its numbers
path_step ${path[0]}
start_cli record record default --interval 20
sleep 0.5
for step in "${path[@]:1}"; do
  # shellcheck disable=SC2086
  path_step $step
done
hold_escape
wait_cli 10
expect_cli_status 0 "record ended by Esc" record
check_pair_format default.trc default.stp
samples=$(wc -l <default.trc)
grep -qx "Recorded $(printf "%'d" "$samples") samples (.* at 20 ms) to default.trc and default.stp" record.out ||
  { show_file record.out; fail "record did not print the sample count and length"; }
if ! diff <(path_states 0 0 "${path[@]}") <(trace_states default.trc) >states.diff; then
  echo "--- states of the path (<) and runs in default.trc (>):" >&2
  cat states.diff >&2
  fail "default.trc does not hold the path's states in order"
fi

# The window finds the pair as its default pair and replays it.
start_x=900
start_y=700
xdotool mousemove "$start_x" "$start_y"
start_app
screenshot window-with-cli-recording
expected_replay_events default.trc 0 0 "$start_x" "$start_y" >expected-events.txt
start_watcher watch.log
keys alt+a
wait_until $((samples / 50 + 10)) watched_event_count watch.log "$start_x" "$start_y" "$(wc -l <expected-events.txt)" ||
  { show_file watch.log; fail "the window's replay did not deliver the expected number of pointer events"; }
wait_until_quiet watch.log 10 || fail "the window's replay did not end"
stop_watcher
quit_app
check_replay_events expected-events.txt watch.log "$start_x" "$start_y"
exit 0
