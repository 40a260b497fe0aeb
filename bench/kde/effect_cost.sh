#!/usr/bin/env bash
# KWin's CPU over 5 s with a recording's watch open through the project's
# KWin effect, the hand (kwin_input_driver) still and moving, beside the
# same without a watch. Run on the KWin with-kwin.sh starts with --install:
#   tests/kde/with-kwin.sh --install BUILD --grant BUILD/cli/vellumar10-cli.desktop BUILD/tests/kde/kwin_input_driver \
#     bench/kde/effect_cost.sh BUILD/tests/kde/kwin_input_driver
# Prints one line per case: KWin's CPU time in ms and as a share of a core.
set -uo pipefail
source "$(dirname "$0")/../../tests/support/end_process.sh"
hand=$(realpath "$1")
cli=$VELLUMAR_PREFIX/bin/vellumar10-cli
cd "$TMPDIR" || exit 1
ticks=$(getconf CLK_TCK)

kwin_cpu() { awk '{ print $14 + $15 }' "/proc/$VELLUMAR_KWIN_PID/stat"; }

# Moves the pointer every 5 ms for SECONDS.
move_hand() {
  local steps=() i
  for ((i = 0; i < $1 * 200; i++)); do steps+=("@$((100 + i % 800)),$((100 + i % 500))" "~5"); done
  "$hand" "${steps[@]}"
}

measure() {
  local name=$1 watch=$2 moving=$3 pid= before after
  if [[ $watch == yes ]]; then
    "$cli" record "cost-$name" --interval 20 --duration 8 -f >/dev/null 2>&1 &
    pid=$!
    sleep 1
  fi
  before=$(kwin_cpu)
  if [[ $moving == yes ]]; then move_hand 5; else sleep 5; fi
  after=$(kwin_cpu)
  [[ -n $pid ]] && end_process "$pid"
  awk -v name="$name" -v t=$((after - before)) -v hz="$ticks" \
    'BEGIN { printf "%-28s KWin CPU %6.0f ms in 5 s (%.1f %% of a core)\n", name, t * 1000 / hz, t * 100 / hz / 5 }'
}

measure "no watch, hand still" no no
measure "watch open, hand still" yes no
measure "no watch, hand moving" no yes
measure "watch open, hand moving" yes yes
