#!/usr/bin/env bash
# Every catchable signal that ends the command-line program (Ctrl+C's
# SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
# SIGPROF and the rest, SIGSEGV and the other fault signals sent from
# outside, a real-time signal) in the middle of its replay, while it holds
# the left button, ends it with 128 plus the signal and no button down, as a
# second X client sees; so does SIGKILL. Ctrl+Z
# (SIGTSTP) lets go of the button before the program stops, and SIGCONT takes
# the replay up again. Interrupted (SIGINT, SIGPROF), a recording is still
# written, and says so in one line on stderr.
# Usage (on its own X server): cli_interrupt_test.sh CLI WINDOW WATCHER ARTIFACT_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cli_lib.sh"
cli_begin cli_interrupt "$@"

# The left button is down at every sample; --loop keeps the replay going.
awk 'BEGIN { for (i = 0; i < 40; i++) printf "%d,%d,1\r\n", 400 + 7 * i, 200 + 5 * i }' >held.trc
printf '40\r\n' >held.stp

# SIGKILL, which nothing catches, leaves the release to the program's
# guardian, a moment after the program is gone.
for signal in INT TERM HUP QUIT PIPE ALRM USR1 USR2 VTALRM PROF IO PWR STKFLT XCPU XFSZ SYS TRAP ABRT BUS SEGV \
  FPE ILL RTMIN+3 KILL; do
  log=watch-$signal.log
  start_watcher "$log"
  start_cli "replay-$signal" replay held --loop --interval 10
  wait_until 10 grep -q '^press [0-9]* [0-9]* 1 ' "$log" || { show_file "$log"; fail "the replay did not press the left button"; }
  sleep 0.3
  kill "-$signal" "$E2E_CLI_PID"
  wait_cli 10
  expect_cli_status $((128 + $(kill -l "$signal"))) "replay ended by SIG$signal" "replay-$signal"
  if [[ $signal == KILL ]]; then
    sleep 0.5
  else
    grep -q '^vellumar10-cli: replay interrupted at sample .*; both buttons are up$' "replay-$signal.err" ||
      { show_file "replay-$signal.err"; fail "the replay ended by SIG$signal did not say so"; }
  fi
  stop_watcher
  [[ $(watched_final_state "$log" | cut -d' ' -f3-) == "0 0" ]] ||
    fail "after SIG$signal during a replay a button is still down: $(watched_final_state "$log") (x y left right)"
done

# Ctrl+Z, then fg: up while stopped, down again once continued.
# The state after the command's name in /proc: T while stopped.
stopped() { [[ $(sed 's/.*) //' "/proc/$E2E_CLI_PID/stat" | cut -d' ' -f1) == T ]]; }
released() { grep -q '^release [0-9]* [0-9]* 1 ' "$log"; }
pressed_twice() { [[ $(grep -c '^press [0-9]* [0-9]* 1 ' "$log") -ge 2 ]]; }
log=watch-TSTP.log
start_watcher "$log"
start_cli replay-TSTP replay held --loop --interval 10
wait_until 10 grep -q '^press [0-9]* [0-9]* 1 ' "$log" || fail "the replay did not press the left button"
kill -TSTP "$E2E_CLI_PID"
wait_until 5 stopped || fail "the replay did not stop on SIGTSTP"
wait_until 5 released || { show_file "$log"; fail "the replay stopped by SIGTSTP holds the left button"; }
moved=$(grep -c '^motion ' "$log")
sleep 0.3
[[ $(grep -c '^motion ' "$log") -eq $moved ]] || fail "the stopped replay went on moving the pointer"
kill -CONT "$E2E_CLI_PID"
wait_until 5 pressed_twice || { show_file "$log"; fail "the replay continued by SIGCONT did not press again"; }
kill -INT "$E2E_CLI_PID"
wait_cli 10
expect_cli_status 130 "the continued replay, interrupted" replay-TSTP
stop_watcher
[[ $(watched_final_state "$log" | cut -d' ' -f3-) == "0 0" ]] || fail "a button is down after the stopped replay"

xdotool mousemove 500 300
start_cli record record cut --interval 10
sleep 0.3
xdotool mousemove 520 310 mousedown 3
sleep 0.3
xdotool mouseup 3
sleep 0.3
kill -INT "$E2E_CLI_PID"
wait_cli 10
expect_cli_status 130 "record ended by SIGINT" record
check_pair_format cut.trc cut.stp
[[ $(cat record.err) =~ ^vellumar10-cli:\ record\ interrupted\;\ [0-9,]+\ samples\ written\ to\ cut.trc\ and\ cut.stp$ ]] ||
  { show_file record.err; fail "the interrupted recording did not say so in one line on stderr"; }
[[ $(trace_states cut.trc | tr '\n' ' ') == "500,300,0 520,310,2 520,310,0 " ]] ||
  { show_file cut.trc; fail "the interrupted recording does not hold what was done"; }

xdotool mousemove 500 300
start_cli profiled record profiled --interval 10
sleep 0.3
xdotool mousemove 520 310
sleep 0.3
kill -PROF "$E2E_CLI_PID"
wait_cli 10
expect_cli_status $((128 + $(kill -l PROF))) "record ended by SIGPROF" profiled
check_pair_format profiled.trc profiled.stp
[[ $(trace_states profiled.trc | tr '\n' ' ') == "500,300,0 520,310,0 " ]] ||
  { show_file profiled.trc; fail "the recording ended by SIGPROF does not hold what was done"; }
exit 0
