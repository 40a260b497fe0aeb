#!/usr/bin/env bash
# How the timer thread is scheduled, from inside its ticks: as root with no
# RealtimeKit (SCHED_FIFO), as an unprivileged user with no grant (unchanged,
# and no error), with an RLIMIT_RTPRIO grant (SCHED_FIFO within it), through a
# stand-in RealtimeKit on a private system bus (SCHED_RR, asked before
# SCHED_FIFO even where that would do) and one that refuses; and a tick that
# keeps the processor for two periods makes the thread give its priority
# back. Real-time priority comes with RLIMIT_RTTIME at 200 ms, so a thread
# that never sleeps is ended. Needs root, to be root and someone else.
# Usage: tick_scheduling_test.sh PROBE STAND_IN
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/end_process.sh"
source "$here/../support/waiting.sh"

if [[ $(id -u) -ne 0 ]]; then
  echo "tick_scheduling_test: needs root, to run the probe as root and as nobody" >&2
  exit 77
fi

dir=$(mktemp -d)
chmod 755 "$dir"
cp "$1" "$dir/probe"
stand_in=$(realpath "$2")
bus_pid=""
stand_in_pid=""
cleanup() {
  [[ -n $stand_in_pid ]] && end_process "$stand_in_pid"
  [[ -n $bus_pid ]] && end_process "$bus_pid"
  rm -rf "$dir"
}
trap cleanup EXIT

failures=0
no_bus="unix:path=$dir/no-bus-here"
bus="unix:path=$dir/system_bus_socket"

cat >"$dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <listen>$bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF

# Starts the stand-in on a bus of its own, with the given options.
start_stand_in() {
  dbus-daemon --config-file="$dir/bus.conf" --nofork --nopidfile 2>>"$dir/bus.log" &
  bus_pid=$!
  wait_until 5 test -S "$dir/system_bus_socket" || { echo "the private bus did not start" >&2; exit 1; }
  chmod 666 "$dir/system_bus_socket"
  rm -f "$dir/ready"
  DBUS_SYSTEM_BUS_ADDRESS=$bus /usr/bin/python3 "$stand_in" "$@" "$dir/ready" &
  stand_in_pid=$!
  wait_until 5 test -s "$dir/ready" || { echo "the stand-in did not start" >&2; exit 1; }
}

stop_stand_in() {
  end_process "$stand_in_pid"
  end_process "$bus_pid"
  stand_in_pid=""
  bus_pid=""
  rm -f "$dir/system_bus_socket"
}

# check NAME EXPECTED_SERVICE_TEXT TICK1 TICK4 RTTIME -- COMMAND...: runs the
# probe through the command and compares what it printed.
check() {
  local name=$1 service=$2 tick1=$3 tick4=$4 rttime=$5
  shift 6
  local output status
  output=$("$@" 2>&1)
  status=$?
  local expected
  expected=$(printf 'tick 1: %s\ntick 4: %s\nstopped\nrttime %s' "$tick1" "$tick4" "$rttime")
  if [[ $status -ne 0 || $(sed -n 2,5p <<<"$output") != "$expected" ||
        $(head -n 1 <<<"$output") != "service: "*"$service"* ]]; then
    echo "FAIL $name: expected 'service: ...$service...' and:" >&2
    echo "$expected" >&2
    echo "got (exit $status):" >&2
    echo "$output" >&2
    failures=$((failures + 1))
  else
    echo "ok   $name: $(head -n 1 <<<"$output")"
  fi
}

as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all)
fifo="real-time, SCHED_FIFO priority"
normal="at normal priority"
limited="200000 200000"

# name | service text | tick 1 | tick 4 | command
check "root, no RealtimeKit" "$fifo 20" "SCHED_FIFO 20" "SCHED_FIFO 20" "$limited" -- \
  env DBUS_SYSTEM_BUS_ADDRESS="$no_bus" "$dir/probe"
check "root, a tick overruns" "$fifo 20" "SCHED_FIFO 20" "SCHED_OTHER 0" "$limited" -- \
  env DBUS_SYSTEM_BUS_ADDRESS="$no_bus" "$dir/probe" overrun
check "nobody, no grant" "$normal" "SCHED_OTHER 0" "SCHED_OTHER 0" "$limited" -- \
  prlimit --rtprio=0 env DBUS_SYSTEM_BUS_ADDRESS="$no_bus" "${as_nobody[@]}" "$dir/probe"
# Raising the limit needs CAP_SYS_RESOURCE, which a container may not give.
if prlimit --rtprio=5 true 2>/dev/null; then
  check "nobody, RLIMIT_RTPRIO 5" "$fifo 5" "SCHED_FIFO 5" "SCHED_FIFO 5" "$limited" -- \
    prlimit --rtprio=5 env DBUS_SYSTEM_BUS_ADDRESS="$no_bus" "${as_nobody[@]}" "$dir/probe"
else
  echo "skip nobody, RLIMIT_RTPRIO 5: this machine does not let root raise RLIMIT_RTPRIO"
fi

start_stand_in
check "nobody, RealtimeKit grants" "SCHED_RR priority 20 from RealtimeKit" "SCHED_RR 20" "SCHED_RR 20" "$limited" \
  -- \
  prlimit --rtprio=0 env DBUS_SYSTEM_BUS_ADDRESS="$bus" "${as_nobody[@]}" "$dir/probe"
check "root, RealtimeKit first" "SCHED_RR priority 20 from RealtimeKit" "SCHED_RR 20" "SCHED_RR 20" "$limited" -- \
  env DBUS_SYSTEM_BUS_ADDRESS="$bus" "$dir/probe"
stop_stand_in

start_stand_in --refuse
check "nobody, RealtimeKit refuses" "$normal (RealtimeKit: Operation not permitted;" "SCHED_OTHER 0" \
  "SCHED_OTHER 0" "$limited" -- prlimit --rtprio=0 env DBUS_SYSTEM_BUS_ADDRESS="$bus" "${as_nobody[@]}" "$dir/probe"
stop_stand_in

[[ $failures -eq 0 ]] || { echo "$failures case(s) failed" >&2; exit 1; }
