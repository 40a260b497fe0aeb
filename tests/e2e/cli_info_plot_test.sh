#!/usr/bin/env bash
# info and plot of the command-line program on an X display: asked for the
# display by name (--desktop x11), info tells whether a recording fits the
# real primary monitor and plot draws the path on the monitor's outline, in an
# SVG picture an XML parser reads; info serves as a checker (a damaged pair:
# its file and line, status 1). Not asked, neither opens the display: they
# answer at once where DISPLAY is a socket that never answers, which no one
# connects to, and tell no primary monitor.
# Usage (on its own X server): cli_info_plot_test.sh CLI WINDOW WATCHER ARTIFACT_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cli_lib.sh"
cli_begin cli_info_plot "$@"
check_json=$E2E_TESTS_DIR/cli/check_json.py
check_svg=$E2E_TESTS_DIR/cli/check_svg.py

# A diagonal across the monitor with a left press in its middle.
awk 'BEGIN { for (i = 0; i < 500; i++) printf "%d,%d,%d\r\n", 2 * i, (3 * i) / 2, (i >= 200 && i < 260) ? 1 : 0 }' >path.trc
printf '500\r\n' >path.stp
printf '0,0,0\r\n1024,10,0\r\n' >wide.trc
printf '2\r\n' >wide.stp
printf '1,2,0\r\n3,4\r\n' >bad.trc
printf '2\r\n' >bad.stp

run_cli info --desktop x11 info path --json
expect_cli_status 0 "info path" info
python3 "$check_json" info.out samples=500 primary_monitor.width=1024 primary_monitor.height=768 \
  primary_monitor.fits=true monitor_needed.width=999 left_button.presses=1 left_button.longest_press_samples=60 ||
  fail "info --json on the X display told other figures"
run_cli info-wide --desktop x11 info wide
expect_cli_status 0 "info wide" info-wide
grep -qx 'Primary monitor   1024 x 768: the recording does not fit' info-wide.out ||
  { show_file info-wide.out; fail "info did not say that a recording 1025 pixels wide does not fit"; }
run_cli info-bad info bad
expect_cli_status 1 "info on a damaged pair" info-bad
[[ $(wc -l <info-bad.err) -eq 1 ]] && grep -q '^vellumar10-cli: "bad.trc" line 2' info-bad.err ||
  { show_file info-bad.err; fail "info on a damaged pair did not name the file and line in one line"; }

run_cli plot --desktop x11 plot path -o path.svg
expect_cli_status 0 "plot" plot
python3 "$check_svg" path.svg path.trc 3 || fail "path.svg is not the picture of the path"
grep -q 'primary monitor, 1024 x 768' path.svg || fail "the picture does not outline the display's monitor"
rsvg-convert path.svg -o path.png || fail "rsvg-convert cannot render path.svg"
# With the 1024 x 768 monitor drawn 900 units wide from 20,20, sample 250
# (500,375) lies at 459,350 in the picture; the monitor's lower left has no path.
mean_brightness() { convert path.png -crop "$1" +repage -colorspace gray -format '%[fx:mean]' info:; }
on_path=$(mean_brightness 9x9+455+346)
off_path=$(mean_brightness 9x9+40+640)
awk -v on="$on_path" -v off="$off_path" 'BEGIN { exit !(on < off - 0.05 && off > 0.9) }' ||
  fail "the rendering does not show the path where it runs (brightness $on_path on it, $off_path beside it; see path.png)"

# Not asked, no display is opened: on the live server, info tells no primary
# monitor and plot outlines the smallest monitor that holds the path; where
# DISPLAY leads to a socket that accepts connections and never answers (a
# stopped server's would too, and held info for a second), nothing connects.
run_cli info-unasked info path --json
expect_cli_status 0 "info path without --desktop" info-unasked
python3 "$check_json" info-unasked.out samples=500 monitor_needed.width=999 '!primary_monitor' ||
  fail "info without --desktop told a primary monitor"
run_cli plot-unasked plot path -o unasked.svg
expect_cli_status 0 "plot without --desktop" plot-unasked
grep -q 'no desktop asked: the smallest monitor' unasked.svg || fail "plot without --desktop outlined another monitor"
number=$((5000 + $$ % 1000))
while [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]]; do number=$((number + 1)); done
python3 -c '
import os, signal, socket, sys
path = sys.argv[1]
listener = socket.socket(socket.AF_UNIX)
listener.bind(path)
def end(*_):
    os.unlink(path)
    sys.exit(0)
signal.signal(signal.SIGTERM, end)
listener.listen(8)
print("listening", flush=True)
while True:
    listener.accept()
    print("connected", flush=True)
' "/tmp/.X11-unix/X$number" >silent.log 2>&1 &
E2E_OTHER_PIDS+=("$!")
wait_until 5 grep -q '^listening' silent.log || fail "the silent display socket did not listen"
for command in info plot; do
  arguments=(info path)
  [[ $command == plot ]] && arguments=(plot path -o silent.svg)
  DISPLAY=:$number run_cli "$command-silent" "${arguments[@]}"
  expect_cli_status 0 "$command with DISPLAY at a socket that never answers" "$command-silent"
done
grep -q '^connected' silent.log && fail "info or plot connected to the display though no desktop was asked for"
exit 0
