# Steps shared by the command-line program's end-to-end tests, on top of
# lib.sh. Each test runs on a throwaway X server of its own with the
# command-line program, the window program, the pointer watcher and the
# artifact folder as its arguments.

# cli_begin NAME CLI WINDOW WATCHER ARTIFACT_DIR
cli_begin() {
  E2E_CLI=$(realpath "$2")
  E2E_CLI_PID=""
  E2E_TESTS_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  e2e_begin "$1" "$3" "$4" "$5"
}

# Starts the command-line program in the background with its output in
# LOG.out and LOG.err. Job control gives it a process group of its own, so it
# gets SIGINT as from a terminal rather than ignoring it as a script's
# background job does.
start_cli() {
  local log=$1
  shift
  set -m
  "$E2E_CLI" "$@" >"$log.out" 2>"$log.err" &
  E2E_CLI_PID=$!
  set +m
  E2E_OTHER_PIDS+=("$E2E_CLI_PID")
}

# Waits (at most the given seconds) for the program started last to end;
# sets CLI_STATUS.
wait_cli() {
  timeout "$1" tail --pid="$E2E_CLI_PID" -f /dev/null || fail "the command-line program did not end within $1 s"
  CLI_STATUS=0
  wait "$E2E_CLI_PID" || CLI_STATUS=$?
  E2E_CLI_PID=""
}

# Runs the command-line program to its end in the foreground; sets CLI_STATUS.
run_cli() {
  local log=$1
  shift
  CLI_STATUS=0
  timeout 60 "$E2E_CLI" "$@" >"$log.out" 2>"$log.err" || CLI_STATUS=$?
}

expect_cli_status() {
  [[ $CLI_STATUS -eq $1 ]] || { show_file "$3.err"; fail "$2: exit status $CLI_STATUS, expected $1"; }
}

hold_escape() {
  xdotool keydown Escape
  sleep 0.3
  xdotool keyup Escape
}
