#!/usr/bin/env bash
# Runs a command on a throwaway headless sway: one 1024x768 output,
# HEADLESS-1 at the layout's origin, no input devices, software rendering.
#
# Usage: with-sway.sh [--nested] [--each-test] [--share FOLDER] COMMAND [ARGS...]
#   --nested     the command runs on a second sway nested in the first (its
#                Wayland backend), whose outputs are windows of the first, so
#                an output can be removed by closing its window: headless sway
#                1.7 cannot disable an output (wlroots 0.15's headless backend
#                refuses to commit the change). Its first output is WL-1.
#   --each-test  COMMAND is a GoogleTest program: each of its tests (after any
#                --gtest_filter given) runs alone, on a sway of its own.
#   --share      FOLDER (made when missing) belongs to the command's user
#                while it runs, so it can leave files there for a person to
#                look at; afterwards it is the caller's again.
#
# sway refuses to run as root, so as root sway and the command run as the
# system user vellumar-test (created when missing), which may read the tree
# and its build wherever they lie (tests/support/test_user.sh); otherwise as
# the caller.
# Each sway gets its own XDG_RUNTIME_DIR (0700, owned by that user). The
# command sees WAYLAND_DISPLAY, XDG_RUNTIME_DIR and SWAYSOCK of the sway it
# runs on, VELLUMAR_SWAY_OUTPUT (the first output's name) and, nested,
# VELLUMAR_PARENT_SWAYSOCK. The command is ended after
# VELLUMAR_SWAY_TIMEOUT seconds (120 unless set). Every sway is stopped by its PID and its runtime
# folder removed when the command ends or the script is interrupted.
set -uo pipefail

nested=0
each_test=0
shared=
while [[ $# -gt 0 ]]; do
  case $1 in
    --nested) nested=1 ;;
    --each-test) each_test=1 ;;
    --share)
      [[ $# -ge 2 ]] || { echo "with-sway.sh: --share needs a folder" >&2; exit 2; }
      shared=$2
      shift
      ;;
    *) break ;;
  esac
  shift
done
if [[ $# -eq 0 ]]; then
  echo "usage: with-sway.sh [--nested] [--each-test] [--share FOLDER] COMMAND [ARGS...]" >&2
  exit 2
fi
for tool in sway swaymsg setpriv timeout; do
  command -v "$tool" >/dev/null || { echo "with-sway.sh: $tool is not installed (scripts/install-deps.sh --with-wayland)" >&2; exit 1; }
done

source "$(dirname "${BASH_SOURCE[0]}")/../support/test_user.sh"
use_test_user with-sway.sh --reaching-the-tree

SWAY_PIDS=()
SWAY_DIRS=()

source "$(dirname "${BASH_SOURCE[0]}")/../support/end_process.sh"

stop_sways() {
  local i
  # The nested one first: it is a client of the other.
  for ((i = ${#SWAY_PIDS[@]} - 1; i >= 0; i--)); do end_process "${SWAY_PIDS[i]}"; done
  for dir in "${SWAY_DIRS[@]}"; do rm -rf "$dir"; done
  SWAY_PIDS=()
  SWAY_DIRS=()
}
give_back_shared() {
  [[ -n $shared && -d $shared ]] && chown -R "$(id -u):$(id -g)" "$shared"
}
trap 'stop_sways; give_back_shared' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

show_sway_logs() {
  local dir
  for dir in "${SWAY_DIRS[@]}"; do
    echo "--- $dir/sway.log (last lines):" >&2
    tail -n 20 "$dir/sway.log" >&2
  done
}

# Runs as the test user with nothing of this environment but what is named.
run_as_user() {
  "${as_user[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$SWAY_HOME" "$@"
}

# Succeeds once sway (PID $1, runtime folder $2) answers on IPC with an output
# named $3; sets SWAY_SOCKET and SWAY_DISPLAY.
sway_is_up() {
  local pid=$1 dir=$2 output=$3 socket
  process_gone "$pid" && return 1
  socket=$(find "$dir" -maxdepth 1 -name "wayland-[0-9]*" ! -name "*.lock" -type s -printf '%f\n' | head -n 1)
  [[ -n $socket && -S $dir/sway-ipc.$(id -u "$owner").$pid.sock ]] || return 1
  SWAY_SOCKET=$dir/sway-ipc.$(id -u "$owner").$pid.sock
  SWAY_DISPLAY=$socket
  run_as_user swaymsg -s "$SWAY_SOCKET" -t get_outputs -r 2>/dev/null | grep -q "\"name\": \"$output\""
}

# Starts sway with the given configuration and environment (VAR=VALUE...),
# and waits until it is up with the output named $2.
start_sway() {
  local config=$1 output=$2 dir
  shift 2
  dir=$(mktemp -d /tmp/vellumar-sway.XXXXXX) || return 1
  SWAY_DIRS+=("$dir")
  chown "$owner": "$dir" && chmod 0700 "$dir" || return 1
  printf '%s\n' "$config" >"$dir/config"
  chown "$owner": "$dir/config"
  SWAY_HOME=$dir
  # The log is written by sway as that user, inside its own folder.
  "${as_user[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$dir" XDG_RUNTIME_DIR="$dir" \
    WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman "$@" \
    sh -c 'exec sway -c "$1/config" >"$1/sway.log" 2>&1' sh "$dir" &
  SWAY_PIDS+=("$!")
  if wait_until 10 sway_is_up "$!" "$dir" "$output"; then
    SWAY_DIR=$dir
    return 0
  fi
  echo "with-sway.sh: sway did not come up with output $output" >&2
  show_sway_logs
  return 1
}

# Starts the sway (or pair) the command runs on and sets its environment.
start_session() {
  local base='xwayland disable'
  if [[ $nested -eq 0 ]]; then
    start_sway "$base
output HEADLESS-1 resolution 1024x768 position 0 0" HEADLESS-1 WLR_BACKENDS=headless || return 1
    SESSION_OUTPUT=HEADLESS-1
    PARENT_SOCKET=
  else
    # The nested sway's outputs are floating windows of the outer one, so
    # they keep the size they ask for.
    start_sway "$base
output HEADLESS-1 resolution 3000x2000 position 0 0
default_border none
default_floating_border none
for_window [app_id=\"wlroots\"] floating enable" HEADLESS-1 WLR_BACKENDS=headless || return 1
    PARENT_SOCKET=$SWAY_SOCKET
    start_sway "$base
output WL-1 resolution 1024x768 position 0 0" WL-1 WLR_BACKENDS=wayland WAYLAND_DISPLAY="$SWAY_DIR/$SWAY_DISPLAY" || return 1
    SESSION_OUTPUT=WL-1
  fi
  SESSION_DIR=$SWAY_DIR
  SESSION_SOCKET=$SWAY_SOCKET
  SESSION_DISPLAY=$SWAY_DISPLAY
}

run_on_session() {
  local status
  start_session || return 1
  SWAY_HOME=$SESSION_DIR
  run_as_user XDG_RUNTIME_DIR="$SESSION_DIR" WAYLAND_DISPLAY="$SESSION_DISPLAY" \
    SWAYSOCK="$SESSION_SOCKET" VELLUMAR_SWAY_OUTPUT="$SESSION_OUTPUT" \
    VELLUMAR_PARENT_SWAYSOCK="$PARENT_SOCKET" TMPDIR="$SESSION_DIR" \
    timeout --kill-after=5 "${VELLUMAR_SWAY_TIMEOUT:-120}" "$@"
  status=$?
  [[ $status -ne 0 ]] && show_sway_logs
  stop_sways
  return "$status"
}

if [[ -n $shared ]]; then
  if ! { mkdir -p "$shared" && chown "$owner": "$shared"; }; then
    echo "with-sway.sh: cannot hand $shared to $owner" >&2
    exit 1
  fi
fi

program=$(realpath "$1")
shift
if [[ $each_test -eq 0 ]]; then
  run_on_session "$program" "$@"
  exit $?
fi

filter=
for arg in "$@"; do
  [[ $arg == --gtest_filter=* ]] && filter=$arg
done
mapfile -t tests < <("$program" --gtest_list_tests ${filter:+"$filter"} |
  awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }')
[[ ${#tests[@]} -gt 0 ]] || { echo "with-sway.sh: $program lists no tests" >&2; exit 1; }
passed=0
failed=()
for test in "${tests[@]}"; do
  echo "== $test"
  if run_on_session "$program" --gtest_filter="$test" --gtest_brief=1; then
    passed=$((passed + 1))
  else
    failed+=("$test")
  fi
done
echo "${passed} passed, ${#failed[@]} failed"
[[ ${#failed[@]} -eq 0 ]] || { printf 'failed: %s\n' "${failed[@]}" >&2; exit 1; }
