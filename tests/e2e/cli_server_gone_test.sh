#!/usr/bin/env bash
# An X server killed (SIGKILL or SIGTERM) under a recording or a replay ends
# the program with exit 1 and one line naming the display that went away: the
# recording is written, the replay says its buttons could not be released.
# An X server stopped (SIGSTOP) holds neither: SIGTERM ends the program
# within about a second and a half, saying the server did not answer, the
# replay that its release was not confirmed; started while it is stopped,
# replay and record refuse after a second, and info and plot, which open no
# desktop unless asked, answer. Each case runs on an X server
# of its own, started and killed here by PID.
# Usage (on its own X server): cli_server_gone_test.sh CLI WINDOW WATCHER ARTIFACT_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cli_lib.sh"
cli_begin cli_server_gone "$@"

awk 'BEGIN { for (i = 0; i < 40; i++) printf "%d,%d,1\r\n", 400 + 7 * i, 200 + 5 * i }' >held.trc
printf '40\r\n' >held.stp

# Starts a throwaway X server; sets SERVER_PID and SERVER_DISPLAY.
start_server() {
  : >number
  Xvfb -displayfd 3 -noreset -nolisten tcp +extension XTEST 3>number >/dev/null 2>&1 &
  SERVER_PID=$!
  E2E_OTHER_PIDS+=("$SERVER_PID")
  wait_until 10 test -s number || fail "the throwaway X server did not start"
  SERVER_DISPLAY=":$(tr -d '[:space:]' <number)"
  wait_until 10 env DISPLAY="$SERVER_DISPLAY" xdpyinfo >/dev/null 2>&1 || fail "the throwaway X server does not answer"
}

one_line() {
  [[ $(wc -l <"$1.err") -eq 1 ]] && grep -qF "$2" "$1.err" ||
    { show_file "$1.err"; fail "$3: not the one line \"$2\""; }
}

for server_signal in KILL TERM; do
  for command in record replay replay-loop; do
    case $command in
      record) arguments=(record gone --interval 10 -f) ;;
      replay) arguments=(replay held --interval 10) ;;
      replay-loop) arguments=(replay held --interval 10 --loop) ;;
    esac
    log=$command-$server_signal
    start_server
    DISPLAY=$SERVER_DISPLAY start_cli "$log" "${arguments[@]}"
    sleep 0.2
    kill "-$server_signal" "$SERVER_PID"
    wait_cli 10
    expect_cli_status 1 "$command with its X server killed by SIG$server_signal" "$log"
    one_line "$log" "vellumar10-cli: The X display \"$SERVER_DISPLAY\" went away." "$command, SIG$server_signal"
    if [[ $command == record ]]; then
      grep -qE "The recording ended; [0-9,]+ samples? written to gone.trc and gone.stp.$" "$log.err" ||
        { show_file "$log.err"; fail "the recording did not say it was written"; }
      check_pair_format gone.trc gone.stp
    else
      grep -qF "could not be released, as the desktop is gone." "$log.err" ||
        { show_file "$log.err"; fail "the replay did not say its buttons could not be released"; }
    fi
  done
done
# A recording stopped between two readings ends as an interrupted one; one
# caught waiting for a reading ends with the line of the server that did not
# answer. Either way it is written.
for command in record replay-loop; do
  case $command in
    record) arguments=(record frozen --interval 10 -f) ;;
    replay-loop) arguments=(replay held --interval 10 --loop) ;;
  esac
  log=$command-STOP
  start_server
  DISPLAY=$SERVER_DISPLAY start_cli "$log" "${arguments[@]}"
  sleep 0.2
  kill -STOP "$SERVER_PID"
  kill -TERM "$E2E_CLI_PID"
  wait_cli 3
  kill -CONT "$SERVER_PID"
  end_process "$SERVER_PID"
  no_answer="vellumar10-cli: The X server on \"$SERVER_DISPLAY\" did not answer within 1000 ms."
  if [[ $command == record ]]; then
    [[ $CLI_STATUS -eq 143 ]] || { expect_cli_status 1 "record with its X server stopped, then SIGTERM" "$log" &&
      one_line "$log" "$no_answer" "record, SIGSTOP"; }
    check_pair_format frozen.trc frozen.stp
  else
    expect_cli_status 143 "replay with its X server stopped, then SIGTERM" "$log"
    one_line "$log" "$no_answer The release of the buttons the replay held was not confirmed." "replay, SIGSTOP"
  fi
done
start_server
kill -STOP "$SERVER_PID"
for command in record replay info plot; do
  case $command in
    record) arguments=(record unstarted --interval 10 -f) expected=1 ;;
    replay) arguments=(replay held --interval 10) expected=1 ;;
    info) arguments=(info held) expected=0 ;;
    plot) arguments=(plot held -o held.svg) expected=0 ;;
  esac
  log=$command-started-stopped
  DISPLAY=$SERVER_DISPLAY start_cli "$log" "${arguments[@]}"
  wait_cli 3
  expect_cli_status "$expected" "$command started with its X server stopped" "$log"
  [[ $command == info || $command == plot ]] ||
    one_line "$log" "vellumar10-cli: The X server on \"$SERVER_DISPLAY\" did not answer within 1000 ms (is it stopped?)." \
      "$command started with its X server stopped"
done
kill -CONT "$SERVER_PID"
end_process "$SERVER_PID"
exit 0
