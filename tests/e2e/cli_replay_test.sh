#!/usr/bin/env bash
# The command-line program replays a recording from a start sample, shifted by
# an offset, twice (one written by hand, one the window recorded): a second X
# client sees every sample's exact pixel, each press and release at its
# sample, the second pass from the first sample, and no button down at the
# end. Without a terminal it prints nothing; on one it
# shows its progress bar.
# Usage (on its own X server): cli_replay_test.sh CLI WINDOW WATCHER ARTIFACT_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cli_lib.sh"
cli_begin cli_replay "$@"

# 40 samples inside the watcher's window, the buttons changing along the way.
awk 'BEGIN {
  for (i = 0; i < 40; i++) {
    code = (i >= 5 && i < 12) ? 1 : (i >= 15 && i < 20) ? 2 : (i >= 25 && i < 30) ? 3 : 0
    printf "%d,%d,%d\r\n", 400 + 11 * i, 150 + 13 * i, code
  }
}' >path.trc
printf '40\r\n' >path.stp
from=3
offset_x=30
offset_y=-20
# What the two passes play, one after the other: from the start sample to the
# end, then the whole recording; the buttons carry over the wrap.
{ tail -n +$((from + 1)) path.trc; cat path.trc; } >played.trc

start_x=900
start_y=700
xdotool mousemove "$start_x" "$start_y"
expected_replay_events played.trc "$offset_x" "$offset_y" "$start_x" "$start_y" >expected-events.txt
start_watcher watch.log
start_cli replay replay path --from "$from" --offset "$offset_x,$offset_y" --repeat 2 --interval 10
wait_cli 20
expect_cli_status 0 "replay --from --offset --repeat 2" replay
# Its one result line, and nothing on stderr without a terminal.
[[ $(cat replay.out) == "Replayed path.trc at 10 ms: $(tr -d '\r' <path.stp) samples, 2 passes" ]] ||
  { show_file replay.out; fail "the replay's result line is not what it did"; }
[[ ! -s replay.err ]] || { show_file replay.err; fail "the replay printed on stderr without a terminal"; }
wait_until_quiet watch.log 5
stop_watcher
check_replay_events expected-events.txt watch.log "$start_x" "$start_y"
[[ $(watched_final_state watch.log) == "$((400 + 11 * 39 + offset_x)) $((150 + 13 * 39 + offset_y)) 0 0" ]] ||
  fail "after the replay the pointer and buttons are \"$(watched_final_state watch.log)\""

# A recording the window made, with both buttons: the command-line program
# replays it from a start sample, shifted, twice, as exactly.
window_path=(
  "move 420 210" "move 440 230" "down 1" "move 480 260" "move 520 300" "up 1"
  "move 560 320" "down 3" "move 600 350" "up 3" "move 640 380"
)
start_app
record_path "${window_path[@]}"
quit_app
check_pair_format default.trc default.stp
{ tail -n +$((from + 1)) default.trc; cat default.trc; } >window-played.trc
xdotool mousemove "$start_x" "$start_y"
expected_replay_events window-played.trc "$offset_x" "$offset_y" "$start_x" "$start_y" >window-expected-events.txt
start_watcher window-watch.log
start_cli window-replay replay default --from "$from" --offset "$offset_x,$offset_y" --repeat 2 --interval 5
wait_cli 30
expect_cli_status 0 "replay of the window's recording" window-replay
wait_until_quiet window-watch.log 5
stop_watcher
check_replay_events window-expected-events.txt window-watch.log "$start_x" "$start_y"
[[ $(watched_final_state window-watch.log) == *" 0 0" ]] ||
  fail "after replaying the window's recording the buttons are \"$(watched_final_state window-watch.log)\""

# On a terminal: the progress bar, redrawn in place, ending at the whole.
script -qefc "$(printf '%q ' "$E2E_CLI" replay path --interval 5)" terminal.txt >/dev/null 2>&1 ||
  { show_file terminal.txt; fail "the replay on a terminal failed"; }
grep -q 'Replaying path.trc every 5 ms; hold Esc or press Ctrl+C to stop.' terminal.txt ||
  { show_file terminal.txt; fail "the replay on a terminal did not say how to stop it"; }
grep -qF $'\r[########################]  40 / 40  0:00 left' terminal.txt ||
  { show_file terminal.txt; fail "the replay on a terminal did not show its progress to the end"; }
exit 0
