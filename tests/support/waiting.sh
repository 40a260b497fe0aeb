# shellcheck shell=bash
# Sourced by the test scripts that wait for something outside them.

# Runs the command every 50 ms until it succeeds, for at most the given number
# of seconds; fails when it never did.
wait_until() {
  local seconds=$1 i
  shift
  for ((i = 0; i < seconds * 20; i++)); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

# Waits until the file has not grown for half a second, for at most the given
# number of seconds.
wait_until_quiet() {
  local file=$1 seconds=$2 size=-1 i
  for ((i = 0; i < seconds * 2; i++)); do
    [[ $(stat -c %s "$file") -eq $size ]] && return 0
    size=$(stat -c %s "$file")
    sleep 0.5
  done
  return 1
}

# Whether the process has ended (or was never ours to signal).
process_gone() {
  ! kill -0 "$1" 2>/dev/null
}

# Waits until the process has ended, for at most the given number of seconds.
wait_until_gone() {
  wait_until "$1" process_gone "$2"
}
