#!/usr/bin/env bash
# Replay timing as a second client sees it, on headless sway beside X11, the
# way bench/e2e measures X11: a 500-sample path replayed at 20 ms and at 5 ms
# on absolute deadlines, each motion timestamped by a watcher as it reads it,
# |interval - period| p50/p99/max and drift from replay_timing_stats.
#   sway: through the wlroots backend (one Inject a sample), and by a bare
#         virtual pointer; watched by wayland_pointer_watcher.
#   X11:  by the bare XTest replayer on Xvfb; watched by raw_motion_watcher.
# Prints one line of figures per run, then the medians over the runs.
# Usage: run-wlroots-replay-bench.sh WAYLAND_WATCHER WLROOTS_REPLAYER RAW_MOTION_WATCHER BARE_XTEST_REPLAYER STATS RESULT_DIR [RUNS]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tests/support/waiting.sh"
top=$(cd "$here/../.." && pwd)
samples=500

# Every sample at a new position, so every tick is one motion event.
write_trace() {
  awk -v n="$samples" 'BEGIN { for (i = 0; i < n; i++) printf "%d,%d,0\r\n", 320 + i, 100 + (i * 7) % 500 }' >"$1"
}

# On sway, as its user: WAYLAND_WATCHER WLROOTS_REPLAYER STATS RUNS.
if [[ ${1:-} == --on-sway ]]; then
  watcher=$2 replayer=$3 stats=$4 runs=$5
  cd "$TMPDIR" || exit 1
  write_trace path.trc
  # LABEL PERIOD [--bare]
  replay_once() {
    local label=$1 period=$2 watcher_pid replayer_pid status
    shift 2
    rm -f go watcher.log replayer.log
    mkfifo go
    "$watcher" --timeout 100 >watcher.log &
    watcher_pid=$!
    wait_until 10 grep -q '^output HEADLESS-1' watcher.log || { cat watcher.log >&2; return 1; }
    "$replayer" "$@" path.trc "$period" <go >replayer.log &
    replayer_pid=$!
    exec 3>go
    wait_until 10 grep -q '^open' replayer.log &&
      wait_until 10 grep -q '^pointer on' watcher.log || { cat replayer.log watcher.log >&2; return 1; }
    echo go >&3
    exec 3>&-
    wait "$replayer_pid"
    status=$?
    sleep 0.2
    kill "$watcher_pid"
    wait "$watcher_pid"
    [[ $status -eq 0 ]] || { echo "$label: the replayer failed" >&2; return 1; }
    "$stats" "$label" "$period" <watcher.log
  }
  for period in 20 5; do
    for ((run = 1; run <= runs; run++)); do
      replay_once "wlroots backend ${period} ms run $run" "$period" || exit 1
      replay_once "bare virtual pointer ${period} ms run $run" "$period" --bare || exit 1
    done
  done
  exit 0
fi

# On Xvfb: RAW_MOTION_WATCHER BARE_XTEST_REPLAYER STATS RUNS.
if [[ ${1:-} == --on-xvfb ]]; then
  watcher=$2 replayer=$3 stats=$4 runs=$5
  dir=$(mktemp -d /tmp/vellumar-x11-bench.XXXXXX)
  trap 'rm -rf "$dir"' EXIT
  cd "$dir" || exit 1
  write_trace path.trc
  for period in 20 5; do
    for ((run = 1; run <= runs; run++)); do
      xdotool mousemove 980 740
      "$watcher" --timeout 100 >watcher.log 2>&1 &
      watcher_pid=$!
      wait_until 5 grep -q '^ready' watcher.log || exit 1
      "$replayer" path.trc "$period" || exit 1
      sleep 0.2
      kill "$watcher_pid"
      wait "$watcher_pid"
      "$stats" "bare XTest ${period} ms run $run" "$period" <watcher.log
    done
  done
  exit 0
fi

if [[ $# -lt 6 ]]; then
  echo "usage: run-wlroots-replay-bench.sh WAYLAND_WATCHER WLROOTS_REPLAYER RAW_MOTION_WATCHER BARE_XTEST_REPLAYER STATS RESULT_DIR [RUNS]" >&2
  exit 2
fi
wayland_watcher=$(realpath "$1")
wlroots_replayer=$(realpath "$2")
raw_watcher=$(realpath "$3")
bare_xtest=$(realpath "$4")
stats=$(realpath "$5")
results=$(realpath -m "$6")
runs=${7:-3}
mkdir -p "$results"
figures=$results/figures.txt
: >"$figures"

echo "replay of $samples samples, $runs runs per period; times from CLOCK_MONOTONIC in each watcher"
VELLUMAR_SWAY_TIMEOUT=600 "$top/tests/wayland/with-sway.sh" "$0" --on-sway "$wayland_watcher" "$wlroots_replayer" "$stats" "$runs" |
  tee -a "$figures"
[[ ${PIPESTATUS[0]} -eq 0 ]] || { echo "the sway runs failed" >&2; exit 1; }
"$top/tests/support/with-xvfb.sh" bash "$0" --on-xvfb "$raw_watcher" "$bare_xtest" "$stats" "$runs" |
  tee -a "$figures"
[[ ${PIPESTATUS[0]} -eq 0 ]] || { echo "the X11 runs failed" >&2; exit 1; }

# Medians over the runs: on a shared machine single runs' tails mostly show
# other processes' load.
summarise() {
  local name=$1 period=$2 field=$3
  grep "^$name $period ms run" "$figures" |
    awk -v f="$field" '{ for (i = 1; i < NF; i++) if ($i == f) print $(i + 1) }' | sort -n |
    awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
echo "medians over $runs runs (us)"
for period in 20 5; do
  for name in "wlroots backend" "bare virtual pointer" "bare XTest"; do
    printf '%-21s %3d ms  events %4d  p50 %5d  p99 %6d  max %6d  drift %6d\n' "$name" "$period" \
      "$(summarise "$name" "$period" events)" "$(summarise "$name" "$period" p50)" \
      "$(summarise "$name" "$period" p99)" "$(summarise "$name" "$period" max)" \
      "$(summarise "$name" "$period" drift)"
  done
done | tee -a "$figures"
