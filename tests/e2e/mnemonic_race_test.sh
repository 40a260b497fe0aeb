#!/usr/bin/env bash
# Two mnemonics, or a mnemonic and a mouse click, within 100 ms of each other.
# A mnemonic presses its button at once and clicks it 100 ms later, so the
# second command can reach a button the first has disabled by then. For every
# pair, only what the first command allows may happen: the pointer visits only
# the recording's positions (and those the test itself moves it to), no button
# stays down once the replay has ended, and the default pair is rewritten only
# by a recording the pair started.
# Usage (on its own X server): mnemonic_race_test.sh PROGRAM WATCHER ARTIFACT_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin mnemonic_race "$@"

# 50 samples on a diagonal; the left button is held for ten of them and the
# right one for five, so a replay cut off at the wrong moment would leave one
# down.
awk 'BEGIN { for (i = 0; i < 50; i++) printf "%d,%d,%d\r\n", 400 + 7 * i, 200 + 5 * i, (i >= 10 && i < 20) ? 1 : (i >= 30 && i < 35) ? 2 : 0 }' >pair.trc
printf '50\r\n' >pair.stp
tr -d '\r' <pair.trc | cut -d, -f1,2 | sort -u >recording-positions.txt

declare -A mnemonic_of=([Start]=alt+r [Stop]=alt+s [Auto]=alt+a [Save]=alt+v [Load]=alt+l)
declare -A centre_of=([Start]="$(part Start)" [Stop]="$(part Stop)" [Auto]="$(part Auto)" [Save]="$(part Save)" [Load]="$(part Load)")
loop_box=$(part Loop)
rest_position="280 600"

# FIRST SECOND LOOP SEEN: each command is a button's mnemonic ("key:Start")
# or a mouse click on it ("click:Start"), given within 100 ms; LOOP is whether
# Loop is checked; SEEN what happens, as the window allows it: "recording",
# "replaying", "file dialog", joined by +, or "nothing". The window starts idle
# with the default pair current, so Stop and Save are disabled.
cases=(
  "key:Start key:Start loop recording"
  "key:Start key:Stop loop recording"
  "key:Start key:Auto loop recording"
  "key:Start key:Save loop recording"
  "key:Start key:Load loop recording"
  "key:Stop key:Start loop recording"
  "key:Stop key:Stop loop nothing"
  "key:Stop key:Auto loop replaying"
  "key:Stop key:Save loop nothing"
  "key:Stop key:Load loop file-dialog"
  "key:Auto key:Start loop replaying"
  "key:Auto key:Stop loop replaying"
  "key:Auto key:Auto loop replaying"
  "key:Auto key:Save loop replaying"
  "key:Auto key:Load loop replaying"
  "key:Save key:Start loop recording"
  "key:Save key:Stop loop nothing"
  "key:Save key:Auto loop replaying"
  "key:Save key:Save loop nothing"
  "key:Save key:Load loop file-dialog"
  "key:Load key:Start loop file-dialog"
  "key:Load key:Stop loop file-dialog"
  "key:Load key:Auto loop file-dialog"
  "key:Load key:Save loop file-dialog"
  "key:Load key:Load loop file-dialog"
  # The mouse's click acts at once, before the mnemonic's click arrives.
  "key:Start click:Auto loop replaying"
  "key:Start click:Load loop file-dialog"
  "key:Auto click:Start loop recording"
  "key:Auto click:Load loop file-dialog"
  "key:Load click:Start loop recording"
  "key:Load click:Auto loop replaying"
  "click:Auto key:Start loop replaying"
  "click:Start key:Auto loop recording"
  # Without Loop the replay ends by itself after one pass.
  "key:Auto key:Start noloop replaying"
  "key:Start key:Auto noloop recording"
)

# Positions the test itself moves the pointer to in the current case.
own_positions=()

# Adds the xdotool words of one command to the array words.
add_xdotool_words() {
  local button=${1#*:}
  case $1 in
    key:*) words+=(key --clearmodifiers "${mnemonic_of[$button]}") ;;
    click:*)
      own_positions+=("${centre_of[$button]}")
      # shellcheck disable=SC2206 # two numbers
      words+=(mousemove ${centre_of[$button]} click 1)
      ;;
  esac
}

other_window() {
  xdotool search --onlyvisible --class Vellumar10 2>/dev/null | grep -vx "$E2E_APP_WIN" | head -n 1
}
window_hidden() { ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }

# Closes every box or dialog the case opened, noting what it was.
close_other_windows() {
  local window title
  for _ in 1 2 3; do
    window=$(other_window)
    [[ -z $window ]] && return 0
    title=$(xdotool getwindowname "$window")
    # The error box carries the program's name; the file dialogs their purpose.
    if [[ $title == Vellumar10 ]]; then seen+=(error-box); else seen+=(file-dialog); fi
    echo "$case_name: a window \"$title\" opened" >>windows.log
    timeout 5 xdotool windowfocus --sync "$window" || fail "$case_name: could not focus the window \"$title\""
    xdotool key Escape
    wait_until 5 window_hidden "$window" || fail "$case_name: the window \"$title\" did not close on Escape"
  done
  fail "$case_name: windows kept opening"
}

# Every pointer motion the raw watcher saw at a position that is neither the
# recording's nor one the test moved to.
stray_motions() {
  printf '%s\n' "${own_positions[@]}" | tr ' ' ',' | sort -u >own-positions.txt
  awk '$1 == "motion" { print $2 "," $3 }' "$1" | sort | uniq -c |
    awk 'NR == FNR { allowed[$1] = 1; next } !($2 in allowed) { print $2 " (" $1 " times)" }' \
      <(cat recording-positions.txt own-positions.txt) -
}

run_case() {
  local first=$1 second=$2 loop=$3 expected=$4 watch=watch-$case_name.log raw=raw-$case_name.log
  cp pair.trc default.trc
  cp pair.stp default.stp
  own_positions=()
  seen=()
  # Away from the recording's positions, where the last case's replay left it.
  # shellcheck disable=SC2086 # two numbers
  xdotool mousemove $rest_position
  start_app
  if [[ $loop == loop ]]; then
    # Checking Loop also gives the window the keyboard focus.
    own_positions+=("$loop_box")
    # shellcheck disable=SC2086 # two numbers
    click_at $loop_box
  fi
  start_watcher "$watch"
  start_raw_watcher "$raw"
  local words=()
  add_xdotool_words "$first"
  add_xdotool_words "$second"
  timeout 5 xdotool windowfocus --sync "$E2E_APP_WIN" || fail "$case_name: could not focus the program's window"
  xdotool "${words[@]}"
  # Past both clicks' delivery, and long enough for a replay to show.
  sleep 0.5
  close_other_windows
  # Ends a replay, whether looping or not; an idle window ignores the key.
  xdotool keydown Escape
  sleep 0.3
  xdotool keyup Escape
  wait_until_quiet "$raw" 10 || fail "$case_name: the pointer kept moving after Esc"
  grep -qxFf recording-positions.txt <(awk '$1 == "motion" { print $2 "," $3 }' "$raw") && seen+=(replaying)
  # Stops a recording, if one runs; otherwise Stop is disabled.
  keys alt+s
  sleep 0.3
  close_other_windows
  stop_raw_watcher
  stop_watcher
  quit_app
  local problems=()
  if ! cmp -s default.stp pair.stp || ! cmp -s default.trc pair.trc; then
    seen=(recording "${seen[@]}")
    cp default.trc "recorded-$case_name.trc"
    # What the recording saw: the pointer where the test left it, never a replay.
    local replayed
    replayed=$(tr -d '\r' <default.trc | cut -d, -f1,2 | grep -xFf recording-positions.txt | sort -u | head -n 3)
    [[ -z $replayed ]] || problems+=("the recording took in the replay's positions ${replayed//$'\n'/ }")
  fi
  local stray
  stray=$(stray_motions "$raw" | head -n 5)
  [[ -z $stray ]] || problems+=("the pointer went where the recording never was: ${stray//$'\n'/, }")
  [[ $(watched_final_state "$watch" | cut -d' ' -f3-) == "0 0" ]] ||
    problems+=("a button is still down after the replay: $(watched_final_state "$watch") (x y left right)")
  local what
  what=$(IFS=+; echo "${seen[*]:-nothing}")
  [[ $what == "$expected" ]] || problems+=("expected $expected, saw $what")
  if [[ ${#problems[@]} -gt 0 ]]; then
    fail "$case_name: $(IFS=';'; echo "${problems[*]}")"
  fi
  echo "$case_name: $what"
}

for case in "${cases[@]}"; do
  read -r first second loop expected <<<"$case"
  case_name="${first/:/-}-then-${second/:/-}-$loop"
  run_case "$first" "$second" "$loop" "$expected"
done
exit 0
