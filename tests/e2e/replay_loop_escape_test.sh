#!/usr/bin/env bash
# Replays a known pair with Loop checked until Esc is held, twice: each replay
# must wrap to the first sample and keep following the recording, and Esc must
# end it with both buttons released, after which Auto starts a replay again.
# Usage (on its own X server): replay_loop_escape_test.sh PROGRAM WATCHER ARTIFACT_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin replay_loop_escape "$@"

# 40 samples on a diagonal; both buttons down at the first sample and only the
# left one after it, so the left button is down whenever Esc comes and the
# right one is pressed and released at every wrap.
samples=40
awk -v n="$samples" 'BEGIN { for (i = 0; i < n; i++) printf "%d,%d,%d\r\n", 400 + 7 * i, 200 + 5 * i, i == 0 ? 3 : 1 }' >default.trc
printf '%d\r\n' "$samples" >default.stp

# Whether the watcher has seen the first sample three times: the replay has
# wrapped twice.
wrapped_twice() {
  [[ $(watched_events "watch-$run.log" "$start_x" "$start_y" | grep -c '^motion 400 200 0$') -ge 3 ]]
}

start_app
click_part Loop
screenshot loop-checked
for _ in $(seq 30); do cat default.trc; done >thirty-passes.trc

for run in 1 2; do
  read -r start_x start_y < <(xdotool getmouselocation | sed -E 's/x:([0-9]+) y:([0-9]+).*/\1 \2/')
  expected_replay_events thirty-passes.trc 0 0 "$start_x" "$start_y" >expected-loop-$run.txt
  start_watcher watch-$run.log
  keys alt+a
  wait_until 20 wrapped_twice ||
    { show_file watch-$run.log; fail "replay $run did not loop back to the first sample twice"; }
  screenshot looping-$run
  xdotool keydown Escape
  sleep 0.3
  xdotool keyup Escape
  wait_until_quiet watch-$run.log 10 || fail "replay $run did not end on Esc"
  screenshot after-escape-$run
  stop_watcher

  watched_events watch-$run.log "$start_x" "$start_y" >seen-$run.txt
  common=$(paste -d '|' expected-loop-$run.txt seen-$run.txt | awk -F'|' '$1 != $2 { exit } { n++ } END { print n + 0 }')
  tail -n +$((common + 1)) seen-$run.txt >after-escape-$run.txt
  if grep -qv '^release ' after-escape-$run.txt || [[ $(wc -l <after-escape-$run.txt) -eq 0 ]]; then
    show_file after-escape-$run.txt
    echo "--- expected next: $(sed -n "$((common + 1))p" expected-loop-$run.txt)" >&2
    fail "replay $run left the looped recording after $common events with something other than the Esc release"
  fi
  for button in 1 3; do
    presses=$(grep -c "^press .* $button$" seen-$run.txt)
    releases=$(grep -c "^release .* $button$" seen-$run.txt)
    [[ $presses -eq $releases ]] ||
      fail "replay $run pressed button $button $presses times and released it $releases times"
  done
  [[ $(watched_final_state watch-$run.log | cut -d' ' -f3-) == "0 0" ]] ||
    fail "after Esc in replay $run a button is still down: $(watched_final_state watch-$run.log)"
done
quit_app
exit 0
