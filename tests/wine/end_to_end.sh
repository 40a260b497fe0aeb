#!/usr/bin/env bash
# The Windows program under Wine on an X server of its own, driven with
# xdotool: the window opens, a recording follows the X pointer, a replay moves
# it through the recorded positions, Esc ends a looping replay, z draws a new
# caption, Save and Load go through their dialogs. Screenshots for a person to
# look at are left in the given folder.
#
# Wine reports keys and mouse buttons only while its own window has them (the
# X server sends them to that window alone), and it injects replayed button
# presses into its own input queue, not into X. So buttons are recorded over
# the program's window, and Esc is pressed with the window focused.
#
# Usage (with DISPLAY and WINEPREFIX set, see with-xvfb.sh and
# with-wine-prefix.sh): end_to_end.sh PROGRAM.exe SCREENSHOT_FOLDER PANEL_PART.exe
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/waiting.sh"

program=$(realpath "$1")
shots=$(realpath -m "$2")
panel_part=$(realpath "$3")
mkdir -p "$shots"
work=$(mktemp -d "${TMPDIR:-/tmp}/vellumar-e2e.XXXXXX")
cd "$work"

fail() {
  echo "end_to_end: $*" >&2
  exit 1
}

app=""
cleanup() {
  [[ -n "$app" ]] && kill "$app" 2>/dev/null
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

wine "$program" >"$work/program.log" 2>&1 &
app=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --classname vellumar10.exe | head -1) ||
  fail "the window did not open"

# Wine frames the window itself: the client area lies inside the frame's
# borders, below the caption.
eval "$(xdotool getwindowgeometry --shell "$window")"
border=$(((WIDTH - 250) / 2))
client_x=$((X + border))
client_y=$((Y + HEIGHT - 323 - border))
((WIDTH - 2 * border == 250)) || fail "client area is not 250 pixels wide (window $WIDTH)"

# The centre of a part of the window, as the layout table places it, in
# client pixels ("X Y").
declare -A centre_of
for part in Start Stop Auto Save Load Loop; do
  centre_of[$part]=$(wine "$panel_part" "$part" | tr -d '\r')
done
click() {
  local x y
  read -r x y <<<"${centre_of[$1]}"
  xdotool mousemove $((client_x + x)) $((client_y + y)) click 1
  sleep 0.3
}
click_start() { click Start; }
click_stop() { click Stop; }
click_auto() { click Auto; }
click_save() { click Save; }
click_load() { click Load; }
click_loop() { click Loop; }

pointer() {
  eval "$(xdotool getmouselocation --shell)"
  echo "$X,$Y"
}

shot() { import -window root "$shots/$1.png"; }

# A window other than the main one (a dialog, a message box, a hint) shows.
wait_for_window() {
  wait_until 10 other_window_named "$1"
}
other_window_named() {
  xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -vx "$window"
}

# Picks the file in the open dialog.
load_file() {
  click_load
  wait_for_window . >/dev/null || fail "no open dialog"
  sleep 0.5
  xdotool type --delay 20 "$1"
  xdotool key Return
}

# Waits for the box of that title, keeps a screenshot of it and closes it;
# fails with the reason given when none shows.
close_box() {
  local title=$1 shot_name=$2 reason=$3
  wait_for_window "$title" >/dev/null || fail "$reason"
  sleep 0.3
  shot "$shot_name"
  xdotool key Return
  sleep 0.5
}

# The file's lines (CR LF or LF) include these, in this order.
in_order() {
  local file=$1
  shift
  awk -v want="$*" 'BEGIN { n = split(want, w, " "); i = 1 }
    { sub(/\r$/, "") }
    i <= n && $0 == w[i] { i++ }
    END { exit (i > n) ? 0 : 1 }' "$file"
}

sleep 1
shot window
echo "window: $WIDTH x $HEIGHT at $X,$Y, caption: $(xdotool getwindowname "$window")"

echo "== a hint shows when the pointer rests on a button"
read -r start_x start_y <<<"${centre_of[Start]}"
xdotool mousemove $((client_x + start_x)) $((client_y + start_y))
sleep 0.2
xdotool mousemove $((client_x + start_x + 1)) $((client_y + start_y + 1))
other_window_of_the_program() {
  xdotool search --onlyvisible --classname vellumar10.exe | grep -vx "$window" >/dev/null
}
wait_until 5 other_window_of_the_program || fail "no hint over Reset/Start"
shot hint

echo "== recording follows the X pointer"
path=("400,300" "450,330" "520,360" "600,420" "0,0" "1023,767" "700,500")
click_start
for point in "${path[@]}"; do
  xdotool mousemove "${point%,*}" "${point#*,}"
  sleep 0.15
done
# Both buttons, over the program's own window, where Wine sees them.
xdotool mousemove $((client_x + 100)) $((client_y + 40))
sleep 0.1
xdotool mousedown 1
sleep 0.15
xdotool mousedown 3
sleep 0.15
xdotool mouseup 3
sleep 0.15
xdotool mouseup 1
sleep 0.1
shot recording
click_stop
[[ -f default.trc && -f default.stp ]] || fail "Stop wrote no default pair"
steps=$(tr -d '\r\n' <default.stp)
[[ $(wc -l <default.trc) -eq $steps ]] || fail "default.stp says $steps, default.trc has $(wc -l <default.trc) lines"
expected=()
for point in "${path[@]}"; do expected+=("$point,0"); done
here="$((client_x + 100)),$((client_y + 40))"
expected+=("$here,1" "$here,3" "$here,1" "$here,0")
in_order default.trc "${expected[@]}" || fail "the recording misses the path: $(tr '\r\n' '  ' <default.trc)"
echo "recorded $steps samples"

echo "== a replay moves the X pointer through the recorded positions"
seen=$work/seen.txt
click_auto
# The replay takes as long as the recording: one sample per 20 ms.
deadline=$(($(date +%s%N) + steps * 20000000 + 1500000000))
while (($(date +%s%N) < deadline)); do pointer >>"$seen"; done
in_order "$seen" "${path[@]}" || fail "the replay missed recorded positions: $(sort -u "$seen" | tr '\n' ' ')"
shot replayed

echo "== Esc ends a looping replay (with the window focused)"
click_loop
click_auto
for _ in $(seq 1 20); do
  pointer
  sleep 0.1
done | sort -u >"$work/looping.txt"
(($(wc -l <"$work/looping.txt") > 1)) || fail "the looping replay does not move the pointer"
xdotool windowfocus "$window"
xdotool keydown Escape
sleep 0.3
xdotool keyup Escape
sleep 0.3
a=$(pointer)
sleep 1
[[ "$a" == "$(pointer)" ]] || fail "the replay goes on after Esc"
click_loop
shot after_escape

echo "== z typed at the window draws another caption; Z does not"
xdotool mousemove $((client_x + 100)) $((client_y + 40)) click 1
xdotool windowfocus "$window"
before=$(xdotool getwindowname "$window")
for _ in 1 2 3 4 5 6; do
  xdotool key shift+z
done
sleep 0.3
[[ "$(xdotool getwindowname "$window")" == "$before" ]] || fail "Z changed the caption"
changed=""
for _ in 1 2 3 4 5 6; do
  xdotool key z
  sleep 0.2
  [[ "$(xdotool getwindowname "$window")" != "$before" ]] && changed=yes && break
done
[[ -n "$changed" ]] || fail "z did not change the caption"
echo "caption: $before -> $(xdotool getwindowname "$window")"

echo "== Save and Load go through the file dialogs"
click_save
wait_for_window . >/dev/null || fail "no save dialog"
sleep 0.5
shot save_dialog
xdotool type --delay 20 "run1.trc"
xdotool key Return
sleep 1
[[ -f run1.trc && -f run1.stp ]] || fail "Save did not write run1.trc and run1.stp: $(ls)"
cmp -s run1.trc default.trc || fail "run1.trc differs from the recording"
shot saved

printf '1,2,0\r\n' >lone.trc
load_file lone.trc
close_box "Cannot Open Error!" invalid_file "no message box for a trace file without its step file"

printf '1,2,0\r\n' >bad.trc
printf 'one\r\n' >bad.stp
load_file bad.trc
close_box "^Vellumar10$" error_box "no error box for a step file that holds no number"

echo "== closing the window ends the program"
xdotool windowfocus "$window"
xdotool key alt+F4
wait_until_gone 10 "$app" || fail "the program did not end when its window closed"
app=""
echo "end_to_end: all checks passed; screenshots in $shots"
