#!/usr/bin/env bash
# Both programs started with standard input, output or error closed: the X
# connection must not take the descriptor, or the programs' own messages go
# into the X server's socket (the command-line replay then hung, ignoring
# SIGTERM, and a recording wrote nothing). A result that cannot reach a
# closed stdout is a failure said on stderr.
# Usage (on its own X server): cli_closed_streams_test.sh CLI WINDOW WATCHER ARTIFACT_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cli_lib.sh"
cli_begin cli_closed_streams "$@"

printf '100,100,0\r\n200,150,1\r\n300,200,0\r\n400,250,0\r\n500,300,0\r\n' >p5.trc
printf '5\r\n' >p5.stp

# Each closed stream, with the redirection that closes it.
closings=("stdin|0<&-" "stdout|1>&-" "stderr|2>&-")
for closing in "${closings[@]}"; do
  name=${closing%%|*}
  redirection=${closing#*|}
  status=0
  eval "timeout 20 \"\$E2E_CLI\" replay p5 --verbose --interval 10 $redirection" >"replay-$name.out" 2>"replay-$name.err" ||
    status=$?
  [[ $status -ne 124 ]] || fail "replay with $name closed hung"
  expected=0
  [[ $name == stdout ]] && expected=1
  [[ $status -eq $expected ]] || { show_file "replay-$name.err"; fail "replay with $name closed ended with $status, not $expected"; }
  if [[ $name == stdout ]]; then
    grep -q '^vellumar10-cli: cannot write to standard output: Bad file descriptor$' "replay-$name.err" ||
      { show_file "replay-$name.err"; fail "replay with stdout closed did not say its result was lost"; }
  fi

  rm -f "rec-$name".*
  status=0
  eval "timeout 20 \"\$E2E_CLI\" record rec-$name --verbose --duration 0.2 --interval 10 $redirection" \
    >"record-$name.out" 2>"record-$name.err" || status=$?
  [[ $status -ne 124 ]] || fail "record with $name closed hung"
  [[ $status -eq $expected ]] || { show_file "record-$name.err"; fail "record with $name closed ended with $status, not $expected"; }
  check_pair_format "rec-$name.trc" "rec-$name.stp"
  [[ $(tr -d '\r' <"rec-$name.stp") == 20 ]] || fail "record with $name closed did not write its 20 samples"
  echo "$name closed: replay and record ended as they should"
done

# The window program, its three streams closed, still shows its window, says
# nothing into the X connection, and ends on SIGTERM.
[[ -d $E2E_DIR/runtime ]] || mkdir -m 700 "$E2E_DIR/runtime"
XDG_RUNTIME_DIR=$E2E_DIR/runtime "$E2E_APP" --verbose 0<&- 1>&- 2>&- &
E2E_APP_PID=$!
wait_until 10 find_app_window || fail "the window did not appear with its streams closed"
screenshot window-streams-closed
kill -TERM "$E2E_APP_PID"
status=0
timeout 10 tail --pid="$E2E_APP_PID" -f /dev/null || fail "the window with its streams closed did not end on SIGTERM"
wait "$E2E_APP_PID" || status=$?
E2E_APP_PID=""
[[ $status -eq 0 ]] || fail "the window with its streams closed ended with $status"
exit 0
