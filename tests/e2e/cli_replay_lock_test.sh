#!/usr/bin/env bash
# One replay at a time on a desktop: a second replay, from either program,
# refuses with one line (or the window's error box) naming the first, and the
# first goes on undisturbed; a holder killed outright frees the lock.
# Usage (on its own X server): cli_replay_lock_test.sh CLI WINDOW WATCHER ARTIFACT_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cli_lib.sh"
cli_begin cli_replay_lock "$@"
# Both programs of the test share one runtime folder, as a session's do.
mkdir -m 700 "$E2E_DIR/runtime"
export XDG_RUNTIME_DIR=$E2E_DIR/runtime

# The left button is down at every sample; --loop and Loop keep it going.
awk 'BEGIN { for (i = 0; i < 40; i++) printf "%d,%d,1\r\n", 400 + 7 * i, 200 + 5 * i }' >held.trc
printf '40\r\n' >held.stp
cp held.trc default.trc
cp held.stp default.stp

left_pressed() { grep -q '^press [0-9]* [0-9]* 1 ' "$1"; }
left_released() { grep -q '^release [0-9]* [0-9]* 1 ' "$1"; }
motions() { grep -c '^motion ' "$1"; }
error_box() { xdotool search --onlyvisible --name '^Vellumar10$' 2>/dev/null | head -n 1; }
error_box_open() { [[ -n $(error_box) ]]; }

echo "== a second command-line replay beside a first"
start_watcher watch-cli.log
start_cli first replay held --loop --interval 10
first=$E2E_CLI_PID
wait_until 10 left_pressed watch-cli.log || { show_file watch-cli.log; fail "the first replay did not press"; }
run_cli second replay held --interval 10
expect_cli_status 1 "a second replay" second
[[ $(cat second.err) == "vellumar10-cli: Another replay is running on this desktop (vellumar10-cli, process $first); stop it first." ]] ||
  { show_file second.err; fail "the second replay did not name the first"; }
[[ ! -s second.out ]] || fail "the refused replay printed a result"

echo "== the window's Auto beside a command-line replay"
# No click, and no --clearmodifiers (which lets go of held mouse buttons):
# either would touch the button the first replay holds.
start_app
timeout 5 xdotool windowfocus --sync "$E2E_APP_WIN" || fail "could not focus the window"
xdotool key alt+a
wait_until 5 error_box_open || fail "the window's refused Auto showed no error box"
timeout 10 import -window "$(error_box)" refused-auto-box.png || fail "screenshot of the error box failed"
timeout 5 xdotool windowfocus --sync "$(error_box)" && xdotool key Return
kill -0 "$first" || fail "the first replay ended when the window's was refused"
moved=$(motions watch-cli.log)
sleep 0.3
[[ $(motions watch-cli.log) -gt $moved ]] || fail "the first replay stopped playing"
left_released watch-cli.log && fail "a refused replay let go of the first replay's button"
kill -INT "$first"
E2E_CLI_PID=$first
wait_cli 10
expect_cli_status 130 "the first replay, interrupted" first
stop_watcher
[[ $(watched_final_state watch-cli.log | cut -d' ' -f3-) == "0 0" ]] || fail "a button is down after the first replay"

echo "== a command-line replay beside the window's"
# Loop, so the window's replay goes on while the command line tries.
click_part Loop
start_watcher watch-window.log
keys alt+a
wait_until 10 left_pressed watch-window.log || { show_file watch-window.log; fail "the window's replay did not press"; }
run_cli beside replay held --interval 10
expect_cli_status 1 "a replay beside the window's" beside
[[ $(cat beside.err) == "vellumar10-cli: Another replay is running on this desktop (the Vellumar10 window, process $E2E_APP_PID); stop it first." ]] ||
  { show_file beside.err; fail "the replay beside the window's did not name the window"; }
close_box
timeout 10 tail --pid="$E2E_APP_PID" -f /dev/null || fail "the window did not close"
wait "$E2E_APP_PID"
E2E_APP_PID=""
stop_watcher
[[ $(watched_final_state watch-window.log | cut -d' ' -f3-) == "0 0" ]] || fail "a button is down after the window's replay"

echo "== a holder killed outright"
start_cli killed replay held --loop --interval 10
start_watcher watch-killed.log
wait_until 10 left_pressed watch-killed.log || fail "the replay to be killed did not press"
kill -KILL "$E2E_CLI_PID"
wait_cli 10
# Nothing runs to let go of a killed program's button: the test does.
xdotool mouseup 1
stop_watcher
run_cli after replay held --interval 5
expect_cli_status 0 "a replay after the holder was killed" after
grep -q "^Replayed held.trc at 5 ms: 40 samples$" after.out || { show_file after.out; fail "the replay after the kill printed no result"; }
exit 0
