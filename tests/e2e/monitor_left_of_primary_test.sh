#!/usr/bin/env bash
# Two monitors side by side with the primary one on the right: positions are
# recorded relative to the primary monitor, so the left monitor gives negative
# X, and replay puts the pointer back on the same root pixels.
# Usage (on its own X server): monitor_left_of_primary_test.sh PROGRAM WATCHER ARTIFACT_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin monitor_left_of_primary "$@"

if ! xrandr --setmonitor left 512/135x768/203+0+0 none ||
  ! xrandr --setmonitor '*right' 512/135x768/203+512+0 none; then
  fail "could not set up the two monitors"
fi
xrandr --listmonitors >monitors.txt
grep -q '\*right 512/135x768/203+512+0' monitors.txt || { show_file monitors.txt; fail "the right monitor is not primary"; }
primary_x=512

# Root X 511, 512 and 513 are primary X -1, 0 and 1.
path=(
  "move 320 200" "move 400 260" "down 1" "move 480 300" "move 511 310" "up 1"
  "move 512 320" "down 3" "move 513 330" "move 600 360" "up 3" "move 440 700" "move 700 420"
)
start_x=980
start_y=740

start_app
path_step move 330 250
keys alt+r
path_step move 340 250
screenshot label-at-left-monitor
keys alt+s
record_path "${path[@]}"
check_pair_format default.trc default.stp
if ! diff <(path_states "$primary_x" 0 "${path[@]}") <(trace_states default.trc) >states.diff; then
  echo "--- states of the path (<) and runs in default.trc (>):" >&2
  cat states.diff >&2
  fail "default.trc does not hold the path's states relative to the primary monitor"
fi
grep -q '^-1,310,1'$'\r''$' default.trc || { show_file default.trc; fail "root X 511 is not recorded as -1"; }

xdotool mousemove "$start_x" "$start_y"
expected_replay_events default.trc "$primary_x" 0 "$start_x" "$start_y" >expected-events.txt
start_watcher watch.log
keys alt+a
wait_until 15 watched_event_count watch.log "$start_x" "$start_y" "$(wc -l <expected-events.txt)" ||
  { show_file watch.log; fail "the replay did not deliver the expected number of pointer events"; }
wait_until_quiet watch.log 10 || fail "the replay did not end"
stop_watcher
quit_app
check_replay_events expected-events.txt watch.log "$start_x" "$start_y"
exit 0
