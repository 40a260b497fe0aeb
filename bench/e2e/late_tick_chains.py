#!/usr/bin/env python3
"""Where each late motion of a replay lost its time, from a scheduler trace.

A motion reaches the watcher through three wake-ups: the timer wakes the
replayer's thread, the replayer's request wakes the X server, the server's
event wakes the watcher. For each motion more than LATE_US behind its period
this prints how long each of the three woken threads waited for a processor
and what ran there instead, and the replayer's own time between its wake-up
and its request.

Record the trace beside a run of run-replay-bench.sh (the times must be
CLOCK_MONOTONIC, as the watcher's are), on the cores the run is pinned to:
  perf record -k mono -C CORES -e sched:sched_switch -e sched:sched_wakeup -o sched.data
  perf script -i sched.data -F comm,tid,cpu,time,event,trace --ns >sched.txt
Usage: late_tick_chains.py SCHED_TXT PERIOD_MS WATCHER_LOG... [--late-us N]
"""

import argparse
import bisect
import re

WAKE = re.compile(r"^\s*(.+?)\s+(\d+) \[(\d+)\]\s+([\d.]+): +sched:sched_wakeup: "
                  r"comm=(.*) pid=(\d+) prio=(\d+) target_cpu=(\d+)")
SWITCH = re.compile(r"^\s*(.+?)\s+(\d+) \[(\d+)\]\s+([\d.]+): +sched:sched_switch: "
                    r"prev_comm=(.*) prev_pid=(\d+) prev_prio=(\d+) prev_state=(\S+) ==> "
                    r"next_comm=(.*) next_pid=(\d+) next_prio=(\d+)")
# SCHED_FIFO 50 (the X server and the watcher) and 20 (the replayers), as
# the kernel's trace numbers them.
X_PRIO = 49
REPLAYER_PRIO = 79


class Trace:
    def __init__(self, path):
        self.events = {}  # tid -> [(time, kind, details)]
        self.x_server = None
        with open(path) as lines:
            for line in lines:
                wake = WAKE.match(line)
                if wake:
                    tid, prio = wake.group(6), int(wake.group(7))
                    time = float(wake.group(4))
                    self.add(tid, time, "wake", (wake.group(2), wake.group(8), prio))
                    if wake.group(5) == "Xvfb" and prio == X_PRIO:
                        self.x_server = tid
                    continue
                switch = SWITCH.match(line)
                if switch:
                    time = float(switch.group(4))
                    self.add(switch.group(10), time, "in", (switch.group(3), switch.group(5),
                                                            int(switch.group(11))))
        self.times = {tid: [event[0] for event in events] for tid, events in self.events.items()}
        # Only the real-time threads are ever looked for by priority.
        self.of_prio = {}
        for tid, events in self.events.items():
            for prio in {event[2][2] for event in events} & {X_PRIO, REPLAYER_PRIO}:
                self.of_prio.setdefault(prio, []).append(tid)

    def add(self, tid, time, kind, details):
        self.events.setdefault(tid, []).append((time, kind, details))

    def last_woken(self, prio, before, other_than=None):
        """The last wake-up of a thread of that priority: (time, tid)."""
        found = None
        for tid in self.of_prio.get(prio, []):
            if tid == other_than:
                continue
            wake = self.last(tid, "wake", before)
            if wake and wake[2][2] == prio and (found is None or wake[0] > found[0]):
                found = (wake[0], tid)
        return found

    def last_run(self, prio, before):
        """The last switch to a thread of that priority: (time, tid)."""
        found = None
        for tid in self.of_prio.get(prio, []):
            run = self.last(tid, "in", before)
            if run and run[2][2] == prio and (found is None or run[0] > found[0]):
                found = (run[0], tid)
        return found

    def first(self, tid, kind, after):
        events = self.events.get(tid, [])
        for i in range(bisect.bisect_left(self.times.get(tid, []), after), len(events)):
            if events[i][1] == kind:
                return events[i]
        return None

    def last(self, tid, kind, before):
        """The last event of a kind for the thread at or before a time."""
        if tid not in self.events:
            return None
        events = self.events[tid]
        for i in range(bisect.bisect_right(self.times[tid], before) - 1, -1, -1):
            if events[i][1] == kind:
                return events[i]
        return None


def motion_times(path):
    with open(path) as lines:
        return [int(line.split()[4]) for line in lines if line.startswith("motion ")]


def waited(wake, run):
    return "%5.0f" % ((run[0] - wake[0]) * 1e6) if wake and run else "    ?"


def ran_instead(run):
    return run[2][1] if run else "?"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("sched")
    parser.add_argument("period_ms", type=int)
    parser.add_argument("logs", nargs="+")
    parser.add_argument("--late-us", type=int, default=150)
    args = parser.parse_args()
    trace = Trace(args.sched)
    if trace.x_server is None:
        raise SystemExit("late_tick_chains: no SCHED_FIFO 50 Xvfb in the trace")
    print("us waited for a processor (and what ran there): replayer, X server, watcher; "
          "replayer's time to its request")
    for log in args.logs:
        times = motion_times(log)
        late = [i for i in range(1, len(times))
                if times[i] - times[i - 1] - args.period_ms * 1000 > args.late_us]
        print("%s: %d of %d motions late" % (log, len(late), len(times)))
        for i in late:
            seen = times[i] / 1e6
            # Back from the motion seen: the watcher's wake-up, the X
            # server's before it, the replayer's run before that.
            woken = trace.last_woken(X_PRIO, seen, other_than=trace.x_server)
            watcher_wake = trace.last(woken[1], "wake", seen) if woken else None
            watcher_run = trace.first(woken[1], "in", woken[0]) if woken else None
            x_wake = trace.last(trace.x_server, "wake", woken[0]) if woken else None
            x_run = trace.first(trace.x_server, "in", x_wake[0]) if x_wake else None
            replayer = trace.last_run(REPLAYER_PRIO, x_wake[0]) if x_wake else None
            replayer_run = trace.last(replayer[1], "in", x_wake[0]) if replayer else None
            replayer_wake = trace.last(replayer[1], "wake", replayer_run[0]) if replayer_run else None
            print("  motion %d, %d us late: replayer %s (%s)  X %s (%s)  watcher %s (%s)  request after %s" % (
                i, times[i] - times[i - 1] - args.period_ms * 1000,
                waited(replayer_wake, replayer_run), ran_instead(replayer_run),
                waited(x_wake, x_run), ran_instead(x_run),
                waited(watcher_wake, watcher_run), ran_instead(watcher_run),
                waited(replayer_run, x_wake)))


if __name__ == "__main__":
    main()
