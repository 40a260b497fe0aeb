#!/usr/bin/env bash
# How the timer thread is scheduled, from inside its ticks: as root with no
# RealtimeKit (SCHED_FIFO), as an unprivileged user with no grant (unchanged,
# and no error), with an RLIMIT_RTPRIO grant (SCHED_FIFO within it), through a
# stand-in RealtimeKit on a private system bus (SCHED_RR, asked before
# SCHED_FIFO even where that would do) and one that refuses, and through
# Debian's own rtkit-daemon asking its own polkitd on a private system bus:
# granted by a polkit rule the test writes for its test user, within the
# daemon's priority and RLIMIT_RTTIME maximums, and refused without the rule;
# and a tick that keeps the processor for two periods makes the thread give
# its priority back, while ticks that each keep it for most of a period do
# not. Real-time priority comes with RLIMIT_RTTIME at 200 ms
# (or RealtimeKit's lower maximum), so a thread that never sleeps is ended.
# Needs root, to be root and someone else and to start the daemons.
# Usage: tick_scheduling_test.sh PROBE STAND_IN
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/../support/end_process.sh
source "$here/../support/end_process.sh"
# shellcheck source=SCRIPTDIR/../support/waiting.sh
source "$here/../support/waiting.sh"
# shellcheck source=SCRIPTDIR/../support/test_user.sh
source "$here/../support/test_user.sh"

if [[ $(id -u) -ne 0 ]]; then
  echo "tick_scheduling_test: needs root, to run the probe as root and as other users and to start rtkit-daemon" >&2
  exit 77
fi
use_test_user tick_scheduling_test

dir=$(mktemp -d)
chmod 755 "$dir"
cp "$1" "$dir/probe"
stand_in=$(realpath "$2")
rules_dir=/etc/polkit-1/rules.d
rule_prefix=50-vellumar-tick-scheduling-
# The bus and the services on it, in the order started.
daemons=()
# The polkit rule while it exists.
rule=""
cleanup() {
  stop_daemons
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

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

# Fails the test, with what the daemon printed.
not_started() {
  echo "$1 did not start; it printed:" >&2
  cat "$dir/$2" >&2
  exit 1
}

owns_name() {
  dbus-send --bus="$bus" --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q true
}

start_bus() {
  dbus-daemon --config-file="$dir/bus.conf" --nofork --nopidfile 2>>"$dir/bus.log" &
  daemons+=($!)
  wait_until 5 test -S "$dir/system_bus_socket" || not_started "the private bus" bus.log
  chmod 666 "$dir/system_bus_socket"
}

# Starts the stand-in on a bus of its own, with the given options.
start_stand_in() {
  start_bus
  rm -f "$dir/ready"
  DBUS_SYSTEM_BUS_ADDRESS=$bus /usr/bin/python3 "$stand_in" "$@" "$dir/ready" 2>>"$dir/stand_in.log" &
  daemons+=($!)
  wait_until 5 test -s "$dir/ready" || not_started "the stand-in" stand_in.log
}

# polkitd reads rules only from its own folders, so the rule goes there under
# a name of its own and leaves with the daemons. It lapses after a minute (the
# test's timeout), so one left behind by a test killed outright grants
# nothing; such leftovers are cleared here.
write_rule() {
  find "$rules_dir" -maxdepth 1 -name "$rule_prefix*.rules" -mmin +2 -delete
  rule=$(mktemp --suffix=.rules "$rules_dir/${rule_prefix}XXXXXX") || exit 1
  chmod 644 "$rule"
  cat >"$rule" <<RULE
polkit.addRule(function(action, subject) {
    if (action.id == "org.freedesktop.RealtimeKit1.acquire-real-time" && subject.user == "$owner" &&
        Date.now() < $(date +%s)000 + 60000) {
        return polkit.Result.YES;
    }
});
RULE
}

# Starts polkitd and then rtkit-daemon, with the given options, on a bus of
# their own; with "grant" first, under a polkit rule that lets the test user
# have real-time scheduling, which RealtimeKit otherwise grants only to an
# active session's user.
start_rtkit() {
  [[ $1 == grant ]] && write_rule
  shift
  start_bus
  DBUS_SYSTEM_BUS_ADDRESS=$bus /usr/lib/polkit-1/polkitd >>"$dir/polkitd.log" 2>&1 &
  daemons+=($!)
  wait_until 5 owns_name org.freedesktop.PolicyKit1 || not_started polkitd polkitd.log
  # It sets its own RLIMIT_FSIZE to 0, so its log goes down a pipe.
  DBUS_SYSTEM_BUS_ADDRESS=$bus /usr/libexec/rtkit-daemon --stderr "$@" 2> >(cat >>"$dir/rtkit.log") &
  daemons+=($!)
  wait_until 5 owns_name org.freedesktop.RealtimeKit1 || not_started rtkit-daemon rtkit.log
}

stop_daemons() {
  local i
  for ((i = ${#daemons[@]} - 1; i >= 0; i--)); do end_process "${daemons[i]}"; done
  daemons=()
  rm -f "$dir/system_bus_socket"
  [[ -n $rule ]] && rm -f "$rule"
  rule=""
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
    [[ -s $dir/rtkit.log ]] && { echo "rtkit-daemon printed:" >&2; cat "$dir/rtkit.log" >&2; }
    failures=$((failures + 1))
  else
    echo "ok   $name: $(head -n 1 <<<"$output")"
  fi
}

as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all)
as_test_user=("${as_user[@]}" --inh-caps=-all)
fifo="real-time, SCHED_FIFO priority"
normal="at normal priority"
from_kit="from RealtimeKit"
limited="200000 200000"
given_back="back at normal priority since a tick used"

# name | service text | tick 1 | tick 4 | command
check "root, no RealtimeKit" "$fifo 20" "SCHED_FIFO 20" "SCHED_FIFO 20" "$limited" -- \
  env DBUS_SYSTEM_BUS_ADDRESS="$no_bus" "$dir/probe"
check "root, a tick overruns" "; $given_back" "SCHED_FIFO 20" "SCHED_OTHER 0" "$limited" -- \
  env DBUS_SYSTEM_BUS_ADDRESS="$no_bus" "$dir/probe" overrun
check "root, every tick busy for most of its period" "$fifo 20" "SCHED_FIFO 20" "SCHED_FIFO 20" "$limited" -- \
  env DBUS_SYSTEM_BUS_ADDRESS="$no_bus" "$dir/probe" busy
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
check "nobody, RealtimeKit grants" "SCHED_RR priority 20 $from_kit" "SCHED_RR 20" "SCHED_RR 20" "$limited" -- \
  prlimit --rtprio=0 env DBUS_SYSTEM_BUS_ADDRESS="$bus" "${as_nobody[@]}" "$dir/probe"
check "root, RealtimeKit first" "SCHED_RR priority 20 $from_kit" "SCHED_RR 20" "SCHED_RR 20" "$limited" -- \
  env DBUS_SYSTEM_BUS_ADDRESS="$bus" "$dir/probe"
stop_daemons

# The stand-in also refuses root, which polkit never does.
start_stand_in --refuse
check "nobody, RealtimeKit refuses" "$normal (RealtimeKit: Operation not permitted;" "SCHED_OTHER 0" \
  "SCHED_OTHER 0" "$limited" -- prlimit --rtprio=0 env DBUS_SYSTEM_BUS_ADDRESS="$bus" "${as_nobody[@]}" "$dir/probe"
check "root, RealtimeKit refuses" "$fifo 20 (RealtimeKit: Operation not permitted)" "SCHED_FIFO 20" \
  "SCHED_FIFO 20" "$limited" -- env DBUS_SYSTEM_BUS_ADDRESS="$bus" "$dir/probe"
stop_daemons

start_rtkit grant
check "$owner, rtkit grants" "SCHED_RR priority 20 $from_kit" "SCHED_RR 20" "SCHED_RR 20" "$limited" -- \
  prlimit --rtprio=0 env DBUS_SYSTEM_BUS_ADDRESS="$bus" "${as_test_user[@]}" "$dir/probe"
check "$owner, rtkit grants, a tick overruns" "SCHED_RR priority 20 $from_kit; $given_back" "SCHED_RR 20" "SCHED_OTHER 0" \
  "$limited" -- prlimit --rtprio=0 env DBUS_SYSTEM_BUS_ADDRESS="$bus" "${as_test_user[@]}" "$dir/probe" overrun
check "root, rtkit first" "SCHED_RR priority 20 $from_kit" "SCHED_RR 20" "SCHED_RR 20" "$limited" -- \
  env DBUS_SYSTEM_BUS_ADDRESS="$bus" "$dir/probe"
stop_daemons

start_rtkit grant --max-realtime-priority=10 --rttime-usec-max=100000
check "$owner, rtkit's lower maximums" "SCHED_RR priority 10 $from_kit" "SCHED_RR 10" "SCHED_RR 10" \
  "100000 100000" -- prlimit --rtprio=0 env DBUS_SYSTEM_BUS_ADDRESS="$bus" "${as_test_user[@]}" "$dir/probe"
stop_daemons

start_rtkit grant --rttime-usec-max=1000000
check "$owner, rtkit allows a longer run" "SCHED_RR priority 20 $from_kit" "SCHED_RR 20" "SCHED_RR 20" \
  "$limited" -- prlimit --rtprio=0 env DBUS_SYSTEM_BUS_ADDRESS="$bus" "${as_test_user[@]}" "$dir/probe"
stop_daemons

start_rtkit no-rule
check "$owner, rtkit refuses without the rule" "$normal (RealtimeKit: Operation not permitted;" "SCHED_OTHER 0" \
  "SCHED_OTHER 0" "$limited" -- \
  prlimit --rtprio=0 env DBUS_SYSTEM_BUS_ADDRESS="$bus" "${as_test_user[@]}" "$dir/probe"
stop_daemons

[[ $failures -eq 0 ]] || { echo "$failures case(s) failed" >&2; exit 1; }
