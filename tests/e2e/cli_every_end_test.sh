#!/usr/bin/env bash
# Whatever ends a replay that holds the left button, no button stays down for
# a second X client: the catchable signals beyond those cli_interrupt tries
# end it with 128 plus the signal after it let go (SIGSEGV and the rest sent
# from outside included), and SIGKILL, which nothing catches, leaves the
# release to the program's guardian. A recording ended by such a signal is
# written.
# Usage (on its own X server): cli_every_end_test.sh CLI WINDOW WATCHER ARTIFACT_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cli_lib.sh"
cli_begin cli_every_end "$@"

awk 'BEGIN { for (i = 0; i < 40; i++) printf "%d,%d,1\r\n", 400 + 7 * i, 200 + 5 * i }' >held.trc
printf '40\r\n' >held.stp

left_up() { [[ $(watched_final_state "$log" | cut -d' ' -f3-) == "0 0" ]]; }
for signal in VTALRM PROF IO PWR STKFLT XCPU XFSZ SYS TRAP ABRT BUS SEGV FPE ILL RTMIN+3 KILL; do
  log=watch-$signal.log
  start_watcher "$log"
  start_cli "replay-$signal" replay held --loop --interval 10
  wait_until 10 grep -q '^press [0-9]* [0-9]* 1 ' "$log" || { show_file "$log"; fail "the replay did not press the left button"; }
  sleep 0.3
  kill "-$signal" "$E2E_CLI_PID"
  wait_cli 10
  expect_cli_status $((128 + $(kill -l "$signal"))) "replay ended by SIG$signal" "replay-$signal"
  if [[ $signal != KILL ]]; then
    grep -q '^vellumar10-cli: replay interrupted at sample .*; both buttons are up$' "replay-$signal.err" ||
      { show_file "replay-$signal.err"; fail "the replay ended by SIG$signal did not say so"; }
  fi
  # The guardian releases once the program is gone, a moment later.
  sleep 0.5
  stop_watcher
  left_up || fail "after SIG$signal during a replay a button is still down: $(watched_final_state "$log") (x y left right)"
done

xdotool mousemove 500 300
start_cli record record profiled --interval 10
sleep 0.3
xdotool mousemove 520 310
sleep 0.3
kill -PROF "$E2E_CLI_PID"
wait_cli 10
expect_cli_status $((128 + $(kill -l PROF))) "record ended by SIGPROF" record
check_pair_format profiled.trc profiled.stp
[[ $(trace_states profiled.trc | tr '\n' ' ') == "500,300,0 520,310,0 " ]] ||
  { show_file profiled.trc; fail "the recording ended by SIGPROF does not hold what was done"; }
exit 0
