#!/usr/bin/env python3
"""Where a GNOME replay's motions spend their time, from a trace of sendmsg.

A motion leaves the replayer as a D-Bus message (sendmsg), and GNOME Shell
(or mutter) hands it to the window that observes it as a Wayland event,
written to that window's socket when its main loop next flushes its clients
(sendmsg again). For each replayer thread that sent a run of messages spaced
near the period (the bare replayer's and the program's, in turns), this
prints how evenly it sent them (|interval - period|) and the delay from each
send to the compositor's next flush. A thread's messages that are not its
ticks' (opening and confirming the session) are left out.

Record the trace over a run of gnome_replay_bench (the compositor's main
thread is the first thread of the process named COMPOSITOR):
  perf record -k mono -e syscalls:sys_enter_sendmsg -o send.data -- \\
      tests/gnome/with-headless-mutter.sh --shell-extensions DIR gnome_replay_bench 20 400 3
  perf script -i send.data -F comm,pid,tid,time >send.txt
Usage: motion_path_delays.py SEND_TXT PERIOD_MS [--compositor gnome-shell]
"""

import argparse
import bisect
import collections
import re

LINE = re.compile(r"^\s*(.+?)\s+(\d+)/(\d+)\s+([\d.]+):")
REPLAYER = "gnome_replay_be"  # the kernel's 15 characters of gnome_replay_bench
SHORTEST_RUN = 50


def quantile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * fraction))]


def tick_runs(times, period):
    """The runs of sends spaced within 60 % of the period of each other."""
    runs, current = [], [times[0]]
    for before, after in zip(times, times[1:]):
        if abs(after - before - period) < 0.6 * period:
            current.append(after)
            continue
        if len(current) >= SHORTEST_RUN:
            runs.append(current)
        current = [after]
    if len(current) >= SHORTEST_RUN:
        runs.append(current)
    return runs


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("trace")
    parser.add_argument("period_ms", type=float)
    parser.add_argument("--compositor", default="gnome-shell")
    options = parser.parse_args()

    sends = collections.defaultdict(list)
    with open(options.trace) as trace:
        for line in trace:
            match = LINE.match(line)
            if match:
                comm, pid, tid, seconds = match.groups()
                sends[(comm, int(pid), int(tid))].append(float(seconds) * 1000)
    main_threads = [times for (comm, pid, tid), times in sends.items()
                    if comm == options.compositor and pid == tid]
    if not main_threads:
        raise SystemExit(f"motion_path_delays: no main thread of {options.compositor} in the trace")
    flushes = sorted(main_threads[0])

    replayers = [(times[0], tid, times) for (comm, _, tid), times in sends.items() if comm == REPLAYER]
    for _, tid, times in sorted(replayers):
        for run in tick_runs(times, options.period_ms):
            jitter = [abs(after - before - options.period_ms) for before, after in zip(run, run[1:])]
            delays = []
            for sent in run:
                index = bisect.bisect_left(flushes, sent)
                if index < len(flushes):
                    delays.append(flushes[index] - sent)
            print(f"thread {tid}, {len(run)} sends: |interval - period| p50 {quantile(jitter, 0.5):.3f} "
                  f"p99 {quantile(jitter, 0.99):.3f} ms; send to the compositor's flush p50 "
                  f"{quantile(delays, 0.5):.3f} p90 {quantile(delays, 0.9):.3f} "
                  f"p99 {quantile(delays, 0.99):.3f} ms")


if __name__ == "__main__":
    main()
