#!/usr/bin/env bash
# The start slider held down on its arrow while every step fails (the trace
# file cannot be read, as when memory runs out): the first failure brings one
# error box, the slider stops repeating, no box follows the OK, and the close
# box still ends the program.
# Usage (on its own X server): held_slider_error_test.sh PROGRAM WATCHER ARTIFACT_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin held_slider_error "$@"

# The start slider's right arrow, 5 pixels in from its right end.
read -r slider_left slider_top slider_width slider_height <<<"$(part --rect AutoPosition)"
arrow_x=$((slider_left + slider_width - 5))
arrow_y=$((slider_top + slider_height / 2))

error_boxes() { xdotool search --onlyvisible --name '^Vellumar10$' 2>/dev/null; }
error_box_open() { [[ -n $(error_boxes) ]]; }
window_hidden() { ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }

# Ways a trace file cannot be read, each standing where the default one would.
for unreadable in folder pipe; do
  rm -rf default.trc
  case $unreadable in
    folder) mkdir default.trc ;;
    pipe) mkfifo default.trc ;;
  esac
  printf '50\r\n' >default.stp
  start_app
  xdotool mousemove "$arrow_x" "$arrow_y" mousedown 1
  wait_until 5 error_box_open || { xdotool mouseup 1; fail "$unreadable: no error box while the slider fails"; }
  # Several times the slider's repeat delay, the button still held.
  sleep 2
  boxes=$(error_boxes | wc -l)
  box=$(error_boxes | head -n 1)
  timeout 10 import -window "$box" "error-box-$unreadable.png" || fail "$unreadable: screenshot of the box failed"
  xdotool mouseup 1
  [[ $boxes -eq 1 ]] || fail "$unreadable: $boxes error boxes while the slider was held, not one"
  timeout 5 xdotool windowfocus --sync "$box" || fail "$unreadable: could not focus the error box"
  xdotool key Return
  wait_until 5 window_hidden "$box" || fail "$unreadable: the error box did not close on Return"
  sleep 1
  error_box_open && fail "$unreadable: another error box came after the OK"
  close_box
  status=0
  timeout 10 tail --pid="$E2E_APP_PID" -f /dev/null || fail "$unreadable: the close box did not end the program"
  wait "$E2E_APP_PID" || status=$?
  E2E_APP_PID=""
  check_no_sanitizer_report
  [[ $status -eq 0 ]] || fail "$unreadable: the program ended with status $status"
  echo "$unreadable: one box, and the close box ended the program"
done
exit 0
