#!/usr/bin/env bash
# Clicks shorter than the recording interval: 2 ms clicks of each button, and
# three right clicks within a few milliseconds, made by xdotool between two
# ticks at 20 ms and at 100 ms, are each in the pair the command-line program
# records, and its replay clicks each of them again, as a second X client sees.
# Usage (on its own X server): cli_short_clicks_test.sh CLI WINDOW WATCHER ARTIFACT_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cli_lib.sh"
cli_begin cli_short_clicks "$@"

# Presses of a button (bit 1 left, 2 right) in a trace file: the samples where
# it goes down.
presses_in() {
  tr -d '\r' <"$1" | awk -F, -v bit="$2" '
    { down = int($3 / bit) % 2; if (down && !was) n++; was = down } END { print n + 0 }'
}

# A click of 2 ms: one xdotool run, so no process start falls inside it.
short_click() {
  xdotool mousedown "$1" sleep 0.002 mouseup "$1"
}

xdotool mousemove 600 400
for interval in 20 100; do
  name=clicks-$interval
  start_cli "record-$interval" record "$name" --interval "$interval" --duration 3
  sleep 0.3
  for button in 1 3 1 3; do
    short_click "$button"
    sleep 0.25
  done
  xdotool click --repeat 3 --delay 4 3
  wait_cli 10
  expect_cli_status 0 "record at $interval ms" "record-$interval"
  check_pair_format "$name.trc" "$name.stp"
  left=$(presses_in "$name.trc" 1)
  right=$(presses_in "$name.trc" 2)
  [[ $left -eq 2 && $right -eq 5 ]] ||
    fail "at $interval ms $name.trc holds $left left and $right right presses, not 2 and 5"

  start_watcher "watch-$interval.log"
  run_cli "replay-$interval" replay "$name" --interval "$interval"
  expect_cli_status 0 "replay at $interval ms" "replay-$interval"
  wait_until_quiet "watch-$interval.log" 5
  stop_watcher
  for button in 1 3; do
    pressed=$(grep -c "^press 600 400 $button " "watch-$interval.log")
    released=$(grep -c "^release 600 400 $button " "watch-$interval.log")
    expected=$([[ $button -eq 1 ]] && echo 2 || echo 5)
    [[ $pressed -eq $expected && $released -eq $expected ]] || {
      show_file "watch-$interval.log"
      fail "the replay at $interval ms clicked button $button $pressed times (released $released), not $expected"
    }
  done
  [[ $(watched_final_state "watch-$interval.log") == *" 0 0" ]] || fail "a button is held after the replay"
done
exit 0
