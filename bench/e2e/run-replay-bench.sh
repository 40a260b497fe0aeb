#!/usr/bin/env bash
# Replay timing as a second X client sees it: a 500-sample pair replayed by the
# program at 20 ms and at 5 ms, by the command-line program, and, for
# comparison, on the same path by a bare XTest replayer and by one making the
# program's desktop calls, each motion event timestamped by raw_motion_watcher
# (XInput2 raw events). Runs on a throwaway X server of its own; prints one
# line of figures per run.
# Usage: run-replay-bench.sh PROGRAM RAW_MOTION_WATCHER BARE_REPLAYER DESKTOP_REPLAYER CLI STATS RESULT_DIR [RUNS]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [[ -z ${VELLUMAR_BENCH_ON_XVFB:-} ]]; then
  VELLUMAR_BENCH_ON_XVFB=1 exec "$here/../../tests/support/with-xvfb.sh" bash "$0" "$@"
fi
source "$here/../../tests/e2e/lib.sh"
bare_replayer=$(realpath "$3")
desktop_replayer=$(realpath "$4")
cli=$(realpath "$5")
stats=$(realpath "$6")
runs=${8:-3}
e2e_begin replay_bench "$1" "$2" "$7"

samples=500
# Every sample at a new position, so every tick is one motion event.
awk -v n="$samples" 'BEGIN { for (i = 0; i < n; i++) printf "%d,%d,0\r\n", 320 + i, 100 + (i * 7) % 500 }' >default.trc
printf '%d\r\n' "$samples" >default.stp
start_x=980
start_y=740

# The watcher needs no window under the path: raw events reach it wherever
# the pointer is.
start_raw_motion_watcher() {
  "$E2E_WATCHER" --timeout 100 >"$1" 2>&1 &
  E2E_WATCHER_PID=$!
  wait_until 5 grep -q '^ready' "$1" || { show_file "$1"; fail "the watcher did not start"; }
}

watch_program_replay() {
  xdotool mousemove "$start_x" "$start_y"
  start_raw_motion_watcher "$1"
  keys alt+a
  # One sleep over the whole replay: polling would start processes while it
  # runs, and their start-up and exit stall the X server for up to a
  # millisecond, which the other replayers, waited for directly, never meet.
  sleep $(((samples * $2 + 999) / 1000 + 1))
  wait_until 60 watched_event_count "$1" "$start_x" "$start_y" "$samples" ||
    { show_file "$1"; fail "the program's replay did not deliver $samples motion events"; }
  wait_until_quiet "$1" 10 || fail "the program's replay did not end"
  stop_watcher
}

# A replayer of ours: the program, trace file and period as arguments.
watch_other_replay() {
  xdotool mousemove "$start_x" "$start_y"
  start_raw_motion_watcher "$1"
  "$2" default.trc "$3" || fail "$2 failed"
  wait_until_quiet "$1" 10 || fail "the replay of $2 did not end"
  stop_watcher
}

# The command-line program, waited for directly like the bare replayers.
cli_replay() { "$cli" replay default --interval "$2"; }

start_app
echo "replay of $samples samples, $runs runs per period; times from CLOCK_MONOTONIC in raw_motion_watcher"
for period in 20 5; do
  if [[ $period -eq 5 ]]; then
    # The replay interval slider: focused by a click, then to its minimum, 5.
    click_at 176 192
    keys Home
    screenshot read-interval-5ms
  fi
  for ((run = 1; run <= runs; run++)); do
    watch_program_replay "program-${period}ms-$run.log" "$period"
    "$stats" "program ${period} ms run $run" "$period" <"program-${period}ms-$run.log" | tee -a figures.txt
    watch_other_replay "bare-${period}ms-$run.log" "$bare_replayer" "$period"
    "$stats" "bare XTest ${period} ms run $run" "$period" <"bare-${period}ms-$run.log" | tee -a figures.txt
    watch_other_replay "desktop-${period}ms-$run.log" "$desktop_replayer" "$period"
    "$stats" "desktop calls ${period} ms run $run" "$period" <"desktop-${period}ms-$run.log" | tee -a figures.txt
    watch_other_replay "cli-${period}ms-$run.log" cli_replay "$period"
    "$stats" "command line ${period} ms run $run" "$period" <"cli-${period}ms-$run.log" | tee -a figures.txt
  done
done
quit_app

# Medians over the runs: on a shared machine single runs' tails mostly show
# other processes' load.
echo "medians over $runs runs (us)"
# The median over the runs of one figure, named by the word before it.
summarise() {
  local name=$1 period=$2 field=$3
  grep "^$name $period ms run" figures.txt |
    awk -v f="$field" '{ for (i = 1; i < NF; i++) if ($i == f) print $(i + 1) }' | sort -n |
    awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
for period in 20 5; do
  bare_p50=$(summarise "bare XTest" "$period" p50)
  bare_p99=$(summarise "bare XTest" "$period" p99)
  for name in program "command line" "bare XTest" "desktop calls"; do
    p50=$(summarise "$name" "$period" p50)
    p99=$(summarise "$name" "$period" p99)
    printf '%-14s %3d ms  p50 %5d (%4.2fx bare)  p99 %6d (%4.2fx bare)  max %6d  drift %6d\n' \
      "$name" "$period" "$p50" "$(awk -v a="$p50" -v b="$bare_p50" 'BEGIN { print a / b }')" \
      "$p99" "$(awk -v a="$p99" -v b="$bare_p99" 'BEGIN { print a / b }')" \
      "$(summarise "$name" "$period" max)" "$(summarise "$name" "$period" drift)"
  done
done
exit 0
