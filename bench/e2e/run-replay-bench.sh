#!/usr/bin/env bash
# Replay timing as a second X client sees it (raw_motion_watcher, XInput2 raw
# events): the window, the command-line program and a bare XTest replayer,
# each with and without real-time scheduling, on a quiet machine and with one
# spin loop per core, at 20 ms and at 5 ms, the three taken in turns run
# after run. The X server and the watcher run at SCHED_FIFO 50, as a
# desktop's compositor often does, so that under load the figures measure the
# replayers and not a display server waiting for a core. Without real-time
# scheduling means the program cannot get it: no CAP_SYS_NICE, no
# RealtimeKit. Runs on a throwaway X server of its own; prints one line per
# run and the medians. LOADS="quiet" (or "busy") runs only that half, MODES="rt"
# (or "norm") only that mode, PERIODS="20" (or "5") only that interval.
# Usage: run-replay-bench.sh PROGRAM RAW_MOTION_WATCHER BARE_REPLAYER CLI STATS RESULT_DIR [RUNS]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [[ -z ${VELLUMAR_BENCH_ON_XVFB:-} ]]; then
  VELLUMAR_BENCH_ON_XVFB=1 exec "$here/../../tests/support/with-xvfb.sh" bash "$0" "$@"
fi
source "$here/../../tests/e2e/lib.sh"
program=$(realpath "$1")
bare_replayer=$(realpath "$3")
cli=$(realpath "$4")
stats=$(realpath "$5")
runs=${7:-3}
e2e_begin replay_bench "$1" "$2" "$6"

# The X server is the child of with-xvfb.sh, our parent.
xvfb=$(ps -o pid=,comm= --ppid "$PPID" | awk '$2 == "Xvfb" { print $1 }')
[[ -n $xvfb ]] || fail "the X server was not found"
chrt -a -f -p 50 "$xvfb" || fail "the X server could not be made SCHED_FIFO"

samples=400
# Every sample at a new position, so every tick is one motion event.
awk -v n="$samples" 'BEGIN { for (i = 0; i < n; i++) printf "%d,%d,0\r\n", 320 + i, 100 + (i * 7) % 500 }' >default.trc
printf '%d\r\n' "$samples" >default.stp
start_x=980
start_y=740
no_bus=unix:path=$E2E_DIR/no-system-bus

# Runs a program as it would be with real-time scheduling (rt: root may set
# SCHED_FIFO) or without (norm: CAP_SYS_NICE dropped), never through a
# RealtimeKit, which a run must not depend on.
cat >as.sh <<SCRIPT
#!/usr/bin/env bash
mode=\$1
shift
if [[ \$mode == rt ]]; then
  exec env DBUS_SYSTEM_BUS_ADDRESS=$no_bus "\$@"
fi
exec setpriv --bounding-set=-sys_nice env DBUS_SYSTEM_BUS_ADDRESS=$no_bus "\$@"
SCRIPT
chmod +x as.sh

start_raw_motion_watcher() {
  chrt -f 50 "$E2E_WATCHER" --timeout 100 >"$1" 2>&1 &
  E2E_WATCHER_PID=$!
  wait_until 10 grep -q '^ready' "$1" || { show_file "$1"; fail "the watcher did not start"; }
}

watch_window_replay() {
  xdotool mousemove "$start_x" "$start_y"
  start_raw_motion_watcher "$1"
  keys alt+a
  # One sleep over the whole replay: polling would start processes while it
  # runs, and their start-up and exit stall the X server for up to a
  # millisecond, which the other replayers, waited for directly, never meet.
  sleep $(((samples * $2 + 999) / 1000 + 1))
  wait_until 60 watched_event_count "$1" "$start_x" "$start_y" "$samples" ||
    { show_file "$1"; fail "the window's replay did not deliver $samples motion events"; }
  wait_until_quiet "$1" 10 || fail "the window's replay did not end"
  stop_watcher
}

# A replayer waited for directly: the command and its arguments after the log.
watch_other_replay() {
  local log=$1
  shift
  xdotool mousemove "$start_x" "$start_y"
  start_raw_motion_watcher "$log"
  "$@" >>others.log 2>&1 || fail "$* failed"
  wait_until_quiet "$log" 10 || fail "the replay of $* did not end"
  stop_watcher
}

# The window, started as the mode has it, with the replay interval set.
start_window() {
  E2E_APP="$E2E_DIR/window.sh"
  printf '#!/usr/bin/env bash\nexec %q %q %q --verbose\n' "$E2E_DIR/as.sh" "$1" "$program" >window.sh
  chmod +x window.sh
  start_app
  if [[ $2 -eq 5 ]]; then
    # The replay interval slider: focused by a click, then to its minimum, 5.
    click_at 176 192
    keys Home
  fi
}

spinners=()
start_load() {
  local i
  for ((i = 0; i < $(nproc); i++)); do
    bash -c 'while :; do :; done' &
    spinners+=($!)
  done
}
stop_load() {
  local pid
  for pid in "${spinners[@]}"; do kill "$pid"; done
  for pid in "${spinners[@]}"; do wait "$pid" 2>/dev/null; done
  spinners=()
}
trap 'stop_load; e2e_end' EXIT

echo "replay of $samples samples, $runs runs of each in turns; Xvfb and the watcher at SCHED_FIFO 50;"
echo "times from CLOCK_MONOTONIC in raw_motion_watcher; $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
for load in ${LOADS:-quiet busy}; do
  [[ $load == busy ]] && start_load
  for period in ${PERIODS:-20 5}; do
    for mode in ${MODES:-rt norm}; do
      start_window "$mode" "$period"
      for ((run = 1; run <= runs; run++)); do
        tag="$load $mode $period ms run $run"
        watch_window_replay "window-$load-$mode-${period}ms-$run.log" "$period"
        "$stats" "window $tag" "$period" <"window-$load-$mode-${period}ms-$run.log" | tee -a figures.txt
        watch_other_replay "cli-$load-$mode-${period}ms-$run.log" ./as.sh "$mode" "$cli" --verbose replay default \
          --interval "$period"
        "$stats" "cli $tag" "$period" <"cli-$load-$mode-${period}ms-$run.log" | tee -a figures.txt
        if [[ $mode == rt ]]; then
          watch_other_replay "bare-$load-$mode-${period}ms-$run.log" ./as.sh rt chrt -f 20 "$bare_replayer" \
            default.trc "$period"
        else
          watch_other_replay "bare-$load-$mode-${period}ms-$run.log" ./as.sh norm "$bare_replayer" default.trc \
            "$period"
        fi
        "$stats" "bare $tag" "$period" <"bare-$load-$mode-${period}ms-$run.log" | tee -a figures.txt
      done
      quit_app
      grep -h "timer's thread" app.log | sort -u | sed "s/^/  window $mode: /"
    done
  done
  [[ $load == busy ]] && stop_load
done
grep -h "timer's thread" others.log | sort -u | sed 's/^/  cli: /'

# The median over the runs of one figure, named by the word before it.
summarise() {
  grep "^$1 run" figures.txt |
    awk -v f="$2" '{ for (i = 1; i < NF; i++) if ($i == f) print $(i + 1) }' | sort -n |
    awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
echo "medians over $runs runs (us): |interval - period| p50, p99, max; drift"
for load in ${LOADS:-quiet busy}; do
  for period in ${PERIODS:-20 5}; do
    for mode in ${MODES:-rt norm}; do
      for name in window cli bare; do
        key="$name $load $mode $period ms"
        printf '%-26s p50 %5d  p99 %6d  max %6d  drift %6d\n' "$key" "$(summarise "$key" p50)" \
          "$(summarise "$key" p99)" "$(summarise "$key" max)" "$(summarise "$key" drift)"
      done
      window=$(summarise "window $load $mode $period ms" p99)
      line=$(summarise "cli $load $mode $period ms" p99)
      awk -v w="$window" -v c="$line" -v k="$load $mode $period ms" \
        'BEGIN { printf "%-26s window p99 / cli p99 = %.2f\n", k, w / c }'
    done
  done
done
exit 0
