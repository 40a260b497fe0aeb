#!/usr/bin/env bash
# Saves a recording through the real save dialog, records another one, loads
# the saved pair through the real open dialog and checks from a second X
# client that replay follows the loaded recording, not the last one. Then
# loads a trace file without its step file: the error box must come, and
# Auto must stay off.
# Usage (on its own X server): save_load_test.sh PROGRAM WATCHER ARTIFACT_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin save_load "$@"

path_1=("move 400 200" "move 450 240" "down 1" "move 500 280" "up 1" "move 550 320")
# Longer than the first, so the two show different step counts.
path_2=("move 900 600" "move 850 560" "down 3" "move 800 520" "up 3" "move 750 480" "move 700 440" "move 650 400")
start_x=980
start_y=740

dialog_window() {
  xdotool search --onlyvisible --class Vellumar10 2>/dev/null | grep -vx "$E2E_APP_WIN" | head -n 1
}

dialog_open() { [[ -n $(dialog_window) ]]; }
window_hidden() { ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }

# Types a full path into the file dialog's name field, which has the focus
# when the dialog opens, and confirms it.
answer_file_dialog() {
  local dialog
  wait_until 10 dialog_open || fail "no file dialog appeared"
  dialog=$(dialog_window)
  sleep 0.3
  screenshot_window "$dialog" "$2"
  xdotool type --delay 10 "$1"
  xdotool key Return
  wait_until 10 window_hidden "$dialog" || { screenshot_window "$dialog" "$2-stuck"; fail "the file dialog did not close"; }
}

screenshot_window() {
  timeout 10 import -window "$1" "$2.png" || fail "screenshot $2 failed"
}

start_app
record_path "${path_1[@]}"
cp default.trc path-1.trc
keys alt+v
answer_file_dialog "$E2E_DIR/run1.trc" save-dialog
wait_until 5 test -s run1.stp || fail "Save wrote no run1.stp"
check_pair_format run1.trc run1.stp
cmp -s run1.trc path-1.trc || { show_file run1.trc; fail "run1.trc is not the recording in memory"; }
settled_screenshot after-save

record_path "${path_2[@]}"
cp default.trc path-2.trc
settled_screenshot after-second-recording
[[ $(trace_states path-1.trc | cut -d, -f1,2) != $(trace_states path-2.trc | cut -d, -f1,2) ]] ||
  fail "the two recordings pass through the same positions, so the test could not tell them apart"

keys alt+l
answer_file_dialog "$E2E_DIR/run1.trc" open-dialog
settled_screenshot after-load
# Load shows the loaded pair's last sample index, which Stop had shown for it.
label_step=140x14+8+80
for shot in after-save after-second-recording after-load; do
  crop "$shot.png" "$label_step" "label_step-$shot.png"
done
same_image label_step-after-save.png label_step-after-load.png ||
  fail "after Load the step label differs from the one shown when run1 was recorded (see label_step-*.png)"
same_image label_step-after-second-recording.png label_step-after-load.png &&
  fail "after Load the step label still shows the second recording's count (see label_step-*.png)"

xdotool mousemove "$start_x" "$start_y"
expected_replay_events path-1.trc 0 0 "$start_x" "$start_y" >expected-events.txt
start_watcher watch.log
keys alt+a
wait_until 10 watched_event_count watch.log "$start_x" "$start_y" "$(wc -l <expected-events.txt)" ||
  { show_file watch.log; fail "the replay did not deliver the expected number of pointer events"; }
wait_until_quiet watch.log 10 || fail "the replay did not end"
stop_watcher
check_replay_events expected-events.txt watch.log "$start_x" "$start_y"

error_box() { xdotool search --onlyvisible --name '^Cannot Open Error!$' 2>/dev/null | head -n 1; }
error_box_open() { [[ -n $(error_box) ]]; }
cp run1.trc lonely.trc
keys alt+l
answer_file_dialog "$E2E_DIR/lonely.trc" open-dialog-lonely
wait_until 10 error_box_open || { screenshot after-lonely-load; fail "no \"Cannot Open Error!\" box after loading a trace file without its step file"; }
box=$(error_box)
screenshot_window "$box" error-box
timeout 5 xdotool windowfocus --sync "$box" || fail "could not focus the error box"
xdotool key Return
wait_until 10 window_hidden "$box" || fail "the error box did not close on Return"
screenshot after-lonely-load
xdotool mousemove "$start_x" "$start_y"
start_watcher watch-after-lonely.log
keys alt+a
sleep 1
stop_watcher
[[ -z $(watched_events watch-after-lonely.log "$start_x" "$start_y") ]] ||
  { show_file watch-after-lonely.log; fail "Auto replayed after a Load without a step file"; }
quit_app
exit 0
