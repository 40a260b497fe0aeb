#!/usr/bin/env bash
# Records a known path with both buttons through the real program and checks
# the default pair it writes, and that the window shows the live coordinates
# and button state while recording.
# Usage (on its own X server): recording_test.sh PROGRAM WATCHER ARTIFACT_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin recording "$@"

path=(
  "move 400 200" "move 430 220" "down 1" "move 470 260" "move 510 300" "up 1"
  "move 550 320" "down 3" "move 590 350" "up 3" "move 630 380"
  "down 1" "down 3" "move 660 400" "up 1" "up 3" "move 700 420"
  "move 0 0" "move 1 1" "move 1023 767" "move 1022 766" "move 700 420"
)

start_app
record_path "${path[@]}"
check_pair_format default.trc default.stp
if ! diff <(path_states 0 0 "${path[@]}") <(trace_states default.trc) >states.diff; then
  echo "--- states of the path (<) and runs in default.trc (>):" >&2
  cat states.diff >&2
  fail "default.trc does not hold the path's states in order"
fi

cp default.trc path.trc
cp default.stp path.stp

# The labels while recording: the same pointer state must draw the same
# pixels, a different one different pixels.
declare -A region=([label_x]=140x14+8+16 [label_y]=140x14+8+48 [label_buttons]=140x14+8+136)
# The position and button labels follow the ticks ten times a second while
# they change (docs/behaviour.md, "The window shows the ticks at the pace of
# the eye"): a shot waits for a display period and a tick more than a step's
# pause.
labels_shot() {
  sleep 0.25
  screenshot "$1"
}
path_step move 420 240
keys alt+r
path_step move 450 250
labels_shot at-450-250
path_step move 620 530
labels_shot at-620-530
path_step move 450 250
labels_shot at-450-250-again
path_step down 1
labels_shot left-down
path_step down 3
labels_shot both-down
path_step up 1
labels_shot right-down
path_step up 3
keys alt+s
quit_app

crop_all() {
  local name=$1 shot
  shift
  for shot in "$@"; do
    crop "$shot.png" "${region[$name]}" "$name-$shot.png"
  done
}

for name in label_x label_y; do
  crop_all "$name" at-450-250 at-620-530 at-450-250-again
  same_image "$name-at-450-250.png" "$name-at-450-250-again.png" ||
    fail "$name differs between two visits of the same position (see $name-*.png)"
  same_image "$name-at-450-250.png" "$name-at-620-530.png" &&
    fail "$name shows the same for two positions (see $name-*.png)"
done

button_shots=(at-450-250 left-down right-down both-down)
crop_all label_buttons at-620-530 "${button_shots[@]}"
same_image label_buttons-at-450-250.png label_buttons-at-620-530.png ||
  fail "the button label changes with no button pressed"
for ((i = 0; i < ${#button_shots[@]}; i++)); do
  for ((j = i + 1; j < ${#button_shots[@]}; j++)); do
    same_image "label_buttons-${button_shots[i]}.png" "label_buttons-${button_shots[j]}.png" &&
      fail "the button label is the same for ${button_shots[i]} and ${button_shots[j]}"
  done
done
exit 0
