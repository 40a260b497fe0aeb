#!/usr/bin/env bash
# info and plot of the command-line program on an X display: info tells
# whether a recording fits the real primary monitor and serves as a checker
# (a damaged pair: its file and line, status 1); plot writes an SVG picture an
# XML parser reads whose rendering shows the path on the monitor's outline.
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

run_cli info info path --json
expect_cli_status 0 "info path" info
python3 "$check_json" info.out samples=500 primary_monitor.width=1024 primary_monitor.height=768 \
  primary_monitor.fits=true monitor_needed.width=999 left_button.presses=1 left_button.longest_press_samples=60 ||
  fail "info --json on the X display told other figures"
run_cli info-wide info wide
expect_cli_status 0 "info wide" info-wide
grep -qx 'Primary monitor   1024 x 768: the recording does not fit' info-wide.out ||
  { show_file info-wide.out; fail "info did not say that a recording 1025 pixels wide does not fit"; }
run_cli info-bad info bad
expect_cli_status 1 "info on a damaged pair" info-bad
[[ $(wc -l <info-bad.err) -eq 1 ]] && grep -q '^vellumar10-cli: "bad.trc" line 2' info-bad.err ||
  { show_file info-bad.err; fail "info on a damaged pair did not name the file and line in one line"; }

run_cli plot plot path -o path.svg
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
exit 0
