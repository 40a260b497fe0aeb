#!/usr/bin/env bash
# Records a path with both buttons, replays it, and checks from a second X
# client that the pointer passes through every recorded position exactly, with
# each press and release at its recorded position and no button left down.
# Usage (on its own X server): replay_test.sh PROGRAM WATCHER ARTIFACT_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin replay "$@"

path=(
  "move 400 200" "move 401 200" "move 430 220" "down 1" "move 470 260" "move 510 300" "up 1"
  "move 550 320" "down 3" "move 590 350" "up 3" "move 630 380"
  "down 1" "down 3" "move 660 400" "up 3" "move 699 767" "up 1" "move 999 0"
)
start_x=900
start_y=700

start_app
record_path "${path[@]}"
check_pair_format default.trc default.stp
samples=$(wc -l <default.trc)

xdotool mousemove "$start_x" "$start_y"
expected_replay_events default.trc 0 0 "$start_x" "$start_y" >expected-events.txt
start_watcher watch.log
screenshot before-replay
keys alt+a
screenshot during-replay
# The replay runs at the recording's own period.
wait_until $((samples / 50 + 10)) watched_event_count watch.log "$start_x" "$start_y" "$(wc -l <expected-events.txt)" ||
  { show_file watch.log; fail "the replay did not deliver the expected number of pointer events"; }
# Every tick injects a motion, and Xvfb reports it even onto the pointer's own
# position, so the replay has ended when the watcher hears no more.
wait_until_quiet watch.log 10 || fail "the replay did not end"
screenshot after-replay
stop_watcher
quit_app

check_replay_events expected-events.txt watch.log "$start_x" "$start_y"
last_x=$(awk -F, 'END { print $1 }' default.trc)
last_y=$(awk -F, 'END { print $2 }' default.trc)
[[ $(watched_final_state watch.log) == "$last_x $last_y 0 0" ]] ||
  fail "after the replay the pointer and buttons are \"$(watched_final_state watch.log)\", expected \"$last_x $last_y 0 0\""
exit 0
