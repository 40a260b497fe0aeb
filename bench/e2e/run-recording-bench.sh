#!/usr/bin/env bash
# Recording cost: the program's CPU time (utime + stime of /proc/PID/stat, all
# threads) over a fixed window while idle, recording at 20 ms and recording at
# 5 ms, with the pointer kept moving; the CPU time one tick costs above idle;
# and each thread's share, from the nanosecond run times of
# /proc/PID/task/TID/schedstat. Runs on a throwaway X server of its own.
# Usage: run-recording-bench.sh PROGRAM WATCHER RESULT_DIR [SECONDS]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [[ -z ${VELLUMAR_BENCH_ON_XVFB:-} ]]; then
  VELLUMAR_BENCH_ON_XVFB=1 exec "$here/../../tests/support/with-xvfb.sh" bash "$0" "$@"
fi
source "$here/../../tests/e2e/lib.sh"
seconds=${4:-10}
e2e_begin recording_bench "$1" "$2" "$3"
ticks_per_second=$(getconf CLK_TCK)

cpu_ticks() {
  # Fields after the command name, which is in brackets: utime is the 12th.
  sed 's/.*) //' "/proc/$E2E_APP_PID/stat" | awk '{ print $12 + $13 }'
}

# Keeps the pointer moving, as during a real recording, until killed; with
# POINTER=still it rests, as the person's hand between strokes, and the
# figure is the program's own, free of xdotool's start-ups.
move_pointer() {
  if [[ ${POINTER:-moving} == still ]]; then
    xdotool mousemove 600 300
    exec sleep infinity
  fi
  while :; do
    for x in 400 500 600 700 600 500; do
      xdotool mousemove "$x" $((x / 2))
      sleep 0.03
    done
  done
}

# "TID|NANOSECONDS|NAME" for every thread of the program. The first thread is
# the window thread; the timer thread is the other one that keeps the
# program's name, Qt names its own.
thread_times() {
  local task name
  for task in /proc/"$E2E_APP_PID"/task/*; do
    name=$(cat "$task/comm")
    if [[ ${task##*/} == "$E2E_APP_PID" ]]; then
      name="window thread"
    elif [[ $name == "$(cat "/proc/$E2E_APP_PID/comm")" ]]; then
      name="timer thread"
    fi
    echo "${task##*/}|$(cut -d' ' -f1 "$task/schedstat")|$name"
  done
}

# CPU milliseconds the program spends in the window, the pointer moving; each
# thread's microseconds go to the file named by the argument.
measure() {
  local before after mover
  thread_times | sort >threads-before.txt
  move_pointer &
  mover=$!
  before=$(cpu_ticks)
  sleep "$seconds"
  after=$(cpu_ticks)
  kill "$mover"
  wait "$mover" 2>/dev/null
  thread_times | sort >threads-after.txt
  join -t '|' threads-before.txt threads-after.txt |
    awk -F'|' '{ printf "    %-18s %8.1f ms\n", $3, ($4 - $2) / 1e6 }' >"$1"
  echo $(((after - before) * 1000 / ticks_per_second))
}

report() {
  awk -v label="$1" -v cpu_ms="$2" -v s="$seconds" -v idle_ms="$3" -v period="$4" 'BEGIN {
    line = sprintf("%-22s CPU %6d ms in %d s = %5.2f %% of one core", label, cpu_ms, s, cpu_ms / (s * 10))
    if (period > 0) {
      ticks = s * 1000 / period
      line = line sprintf(", %5d ticks, %6.1f us per tick above idle", ticks, (cpu_ms - idle_ms) * 1000 / ticks)
    }
    print line }'
}

start_app
sleep 1
idle_ms=$(measure threads-idle.txt)
report "idle" "$idle_ms" "$idle_ms" 0
cat threads-idle.txt
for period in 20 5; do
  if [[ $period -eq 5 ]]; then
    # The recording interval slider: focused by a click, then to its minimum, 5.
    click_at 176 168
    keys Home
  fi
  keys alt+r
  sleep 0.5
  recording_ms=$(measure "threads-${period}ms.txt")
  screenshot "recording-${period}ms"
  keys alt+s
  wait_until 5 test -s default.stp || fail "Stop wrote no default.stp"
  report "recording at $period ms" "$recording_ms" "$idle_ms" "$period"
  cat "threads-${period}ms.txt"
  echo "  (the whole recording holds $(tr -d '\r' <default.stp) samples)"
done
quit_app
exit 0
