#!/usr/bin/env bash
# A click just before the end of a recording is in it: a 2 ms click about
# 10 ms before SIGINT, at 100 and at 20 ms, leaves a sample with the left
# button down, though no tick read the pointer after it.
# Usage (on its own X server): cli_last_click_test.sh CLI WINDOW WATCHER ARTIFACT_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cli_lib.sh"
cli_begin cli_last_click "$@"

xdotool mousemove 500 300
for interval in 100 20; do
  for run in 1 2 3; do
    name=click-$interval-$run
    start_cli "$name" record "$name" --interval "$interval"
    sleep 0.5
    xdotool mousedown 1 && sleep 0.002 && xdotool mouseup 1 && sleep 0.01
    kill -INT "$E2E_CLI_PID"
    wait_cli 10
    expect_cli_status 130 "record ended by SIGINT" "$name"
    check_pair_format "$name.trc" "$name.stp"
    grep -q $',1\r$' "$name.trc" || { show_file "$name.trc"; fail "the click just before the end is not in $name"; }
  done
done
exit 0
