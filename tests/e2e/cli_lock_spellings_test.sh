#!/usr/bin/env bash
# The replay lock belongs to the X server, not to the spelling of DISPLAY:
# while a replay runs, a second one refuses whichever name it gives the same
# display, from another runtime folder, and (run as root) as another user. A
# folder another user made in /tmp where this user's lock folder goes does
# not keep this user from replaying.
# Usage (on its own X server): cli_lock_spellings_test.sh CLI WINDOW WATCHER ARTIFACT_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cli_lib.sh"
source "$(dirname "$0")/../support/test_user.sh"
cli_begin cli_lock_spellings "$@"
# Readable by the other user too.
chmod 755 "$E2E_DIR"
mkdir -m 700 runtime other-runtime
unset XDG_RUNTIME_DIR

awk 'BEGIN { for (i = 0; i < 40; i++) printf "%d,%d,1\r\n", 400 + 7 * i, 200 + 5 * i }' >held.trc
printf '40\r\n' >held.stp
chmod 644 held.trc held.stp

number=${DISPLAY#:}
number=${number%%.*}
start_watcher watch.log
XDG_RUNTIME_DIR=$E2E_DIR/runtime start_cli first replay held --loop --interval 10
first=$E2E_CLI_PID
wait_until 10 grep -q '^press [0-9]* [0-9]* 1 ' watch.log || { show_file watch.log; fail "the first replay did not press"; }

refused_line="vellumar10-cli: Another replay is running on this desktop (vellumar10-cli, process $first); stop it first."
refused() {
  local name=$1
  shift
  CLI_STATUS=0
  timeout 20 "$@" "$E2E_CLI" replay held --interval 10 >"$name.out" 2>"$name.err" || CLI_STATUS=$?
  expect_cli_status 1 "a second replay ($name)" "$name"
  [[ $(cat "$name.err") == "$refused_line" ]] || { show_file "$name.err"; fail "the second replay ($name) did not refuse naming the first"; }
}
for spelling in ":$number.0" "unix:$number" "unix:$number.0" ":0$number"; do
  # Debian 13's X library (libxcb 1.17) opens no display named "unix:N"; a
  # spelling that reaches no display here cannot be the same desktop's.
  if ! xdpyinfo -display "$spelling" >/dev/null 2>&1; then
    echo "$spelling names no display this X library opens: not tried"
    continue
  fi
  refused "display-$spelling" env DISPLAY="$spelling" XDG_RUNTIME_DIR="$E2E_DIR/runtime"
done
refused other-runtime env XDG_RUNTIME_DIR="$E2E_DIR/other-runtime"
if [[ $(id -u) -eq 0 ]]; then
  use_test_user cli_lock_spellings
  refused other-user "${as_user[@]}" env -u XDG_RUNTIME_DIR HOME=/nonexistent
fi
kill -INT "$first"
E2E_CLI_PID=$first
wait_cli 10
expect_cli_status 130 "the first replay, interrupted" first
stop_watcher
[[ $(watched_final_state watch.log | cut -d' ' -f3-) == "0 0" ]] || fail "a button is down after the first replay"

if [[ $(id -u) -eq 0 ]]; then
  # The other user's lock folder, made first by root.
  other_folder=/tmp/vellumar10-$(id -u "$owner")
  if [[ ! -e $other_folder ]]; then
    mkdir -m 700 "$other_folder"
    E2E_MADE_FOLDER=$other_folder
    trap 'rm -rf "$E2E_MADE_FOLDER"; e2e_end' EXIT
  fi
  if [[ $(stat -c %u "$other_folder") -eq 0 ]]; then
    awk 'BEGIN { for (i = 0; i < 5; i++) printf "%d,%d,0\r\n", 400 + 7 * i, 200 }' >short.trc
    printf '5\r\n' >short.stp
    chmod 644 short.trc short.stp
    CLI_STATUS=0
    timeout 20 "${as_user[@]}" env -u XDG_RUNTIME_DIR HOME=/nonexistent "$E2E_CLI" replay short --interval 10 \
      >foreign.out 2>foreign.err || CLI_STATUS=$?
    expect_cli_status 0 "a replay beside a lock folder another user made" foreign
  fi
fi
exit 0
