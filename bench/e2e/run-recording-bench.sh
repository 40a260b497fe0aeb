#!/usr/bin/env bash
# Recording cost: the CPU time (the run times of all threads, from
# /proc/PID/task/TID/schedstat) that the window and the command-line program
# spend recording at 20 ms and at 5 ms with the pointer at rest, beside the
# same two programs from before a change (built elsewhere), each run just
# after the other, in turns, and beside the bare recorder (bare_recorder.cpp:
# the floor of reading the X pointer once a tick). The pointer rests so the
# figure is the program's own, free of the start-ups of a tool moving it; the
# X server's share is not counted. Runs on a throwaway X server of its own.
# Usage: run-recording-bench.sh PROGRAM CLI BEFORE_PROGRAM BEFORE_CLI WATCHER BARE_RECORDER RESULT_DIR
#        [SECONDS] [RUNS]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [[ -z ${VELLUMAR_BENCH_ON_XVFB:-} ]]; then
  VELLUMAR_BENCH_ON_XVFB=1 exec "$here/../../tests/support/with-xvfb.sh" bash "$0" "$@"
fi
source "$here/../../tests/e2e/lib.sh"
declare -A window_of cli_of
window_of[now]=$(realpath "$1")
cli_of[now]=$(realpath "$2")
window_of[before]=$(realpath "$3")
cli_of[before]=$(realpath "$4")
bare_recorder=$(realpath "$6")
seconds=${8:-5}
runs=${9:-3}
e2e_begin recording_bench "$1" "$5" "$7"

# Nanoseconds of CPU time of every thread of the process; for each thread
# also "TID NAME NANOSECONDS" into the file named by the second argument.
run_times() {
  local pid=$1 task total=0 time
  : >"$2"
  for task in /proc/"$pid"/task/*; do
    time=$(cut -d' ' -f1 "$task/schedstat" 2>/dev/null) || continue
    total=$((total + time))
    echo "${task##*/} $(tr ' ' _ <"$task/comm") $time" >>"$2"
  done
  echo "$total"
}

# Percent of one core the process used over the measuring window, and the
# threads' shares into the file named by the second argument.
measure() {
  local pid=$1 before after
  before=$(run_times "$pid" threads-before.txt)
  sleep "$seconds"
  after=$(run_times "$pid" threads-after.txt)
  join <(sort threads-before.txt) <(sort threads-after.txt) 2>/dev/null |
    awk -v s="$seconds" -v main="$pid" '{ share = ($5 - $3) / (s * 1e7); if (share >= 0.005)
      printf "%s %.2f%%; ", ($1 == main ? "main" : $2), share }' >"$2"
  awk -v a="$after" -v b="$before" -v s="$seconds" 'BEGIN { printf "%.2f", (a - b) / (s * 1e7) }'
}

record_window() {
  local version=$1 period=$2 share
  E2E_APP=${window_of[$version]}
  start_app
  if [[ $period -eq 5 ]]; then
    # The recording interval slider: focused by a click, then to its minimum, 5.
    click_at 176 168
    keys Home
  fi
  xdotool mousemove 600 300
  keys alt+r
  sleep 0.5
  share=$(measure "$E2E_APP_PID" threads.txt)
  keys alt+s
  wait_until 5 test -s default.stp || fail "Stop wrote no default.stp"
  quit_app
  rm -f default.trc default.stp
  echo "$share"
}

record_cli() {
  local version=$1 period=$2 pid share
  xdotool mousemove 600 300
  "${cli_of[$version]}" record cli --interval "$period" --duration $((seconds + 2)) >/dev/null 2>>cli.log &
  pid=$!
  sleep 0.5
  share=$(measure "$pid" threads.txt)
  wait "$pid" || fail "the command line's recording failed"
  # The command line keeps a recording it would overwrite unless told.
  rm -f cli.trc cli.stp
  echo "$share"
}

record_bare() {
  local period=$2 pid share
  xdotool mousemove 600 300
  "$bare_recorder" "$period" $((seconds + 2)) >/dev/null 2>>cli.log &
  pid=$!
  sleep 0.5
  share=$(measure "$pid" threads.txt)
  wait "$pid" || fail "the bare recorder failed"
  echo "$share"
}

# The bare recorder has no version from before a change.
versions_of() {
  if [[ $1 == bare ]]; then echo now; else echo now before; fi
}

echo "recording with the pointer at rest, $seconds s a run, $runs runs in turns; % of one core, all threads;"
echo "$(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
for ((run = 1; run <= runs; run++)); do
  for period in 20 5; do
    for program in window cli bare; do
      for version in $(versions_of "$program"); do
        share=$("record_$program" "$version" "$period")
        printf '%-8s %-6s %2d ms run %d  %5.2f %%   (%s)\n' "$program" "$version" "$period" "$run" "$share" \
          "$(cat threads.txt)" | tee -a figures.txt
      done
    done
  done
done

echo "medians over $runs runs, % of one core"
for period in 20 5; do
  for program in window cli bare; do
    for version in $(versions_of "$program"); do
      median=$(grep "^$program *$version *$period ms run" figures.txt | awk '{ print $7 }' | sort -n |
        awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
      printf '%-8s %-6s %2d ms  %5.2f %%\n' "$program" "$version" "$period" "$median"
    done
  done
done
exit 0
