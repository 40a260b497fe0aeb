#!/usr/bin/env python3
"""Answers on a bus as RealtimeKit does, for tick_scheduling_test.sh.

Serves org.freedesktop.RealtimeKit1 on the bus of DBUS_SYSTEM_BUS_ADDRESS with
RealtimeKit's defaults (MaxRealtimePriority 20, RTTimeUSecMax 200000) and its
checks: the thread must belong to the calling process, whose hard
RLIMIT_RTTIME must be within RTTimeUSecMax, and the priority within the
maximum. Then, running as root, it makes the thread SCHED_RR with
SCHED_RESET_ON_FORK. With --refuse it denies every request, as RealtimeKit does
when polkit does not grant the caller.

Usage: realtime_kit_stand_in.py [--refuse] READY_FILE
"""
import os
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = "org.freedesktop.RealtimeKit1"
PATH = "/org/freedesktop/RealtimeKit1"
MAX_PRIORITY = 20
RTTIME_USEC_MAX = 200000
ACCESS_DENIED = "org.freedesktop.DBus.Error.AccessDenied"


class Denied(dbus.DBusException):
    _dbus_error_name = ACCESS_DENIED


def hard_rttime(pid):
    with open(f"/proc/{pid}/limits") as limits:
        for line in limits:
            if line.startswith("Max realtime timeout"):
                hard = line[20:].split()[1]
                return None if hard == "unlimited" else int(hard)
    return None


class RealtimeKit(dbus.service.Object):
    def __init__(self, bus, refuse):
        super().__init__(bus, PATH)
        self.refuse = refuse

    def caller_pid(self, sender):
        daemon = dbus.Interface(self.connection.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus"),
                                "org.freedesktop.DBus")
        return int(daemon.GetConnectionUnixProcessID(sender))

    @dbus.service.method(NAME, in_signature="tu", out_signature="", sender_keyword="sender")
    def MakeThreadRealtime(self, thread, priority, sender=None):
        if self.refuse:
            raise Denied("Operation not permitted")
        pid = self.caller_pid(sender)
        rttime = hard_rttime(pid)
        if priority < 1 or priority > MAX_PRIORITY or rttime is None or rttime > RTTIME_USEC_MAX:
            raise Denied("Operation not permitted")
        if not os.path.isdir(f"/proc/{pid}/task/{thread}"):
            raise Denied("Operation not permitted")
        os.sched_setscheduler(int(thread), os.SCHED_RR | os.SCHED_RESET_ON_FORK, os.sched_param(int(priority)))

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        values = {"MaxRealtimePriority": dbus.Int32(MAX_PRIORITY, variant_level=1),
                  "MinNiceLevel": dbus.Int32(-15, variant_level=1),
                  "RTTimeUSecMax": dbus.Int64(RTTIME_USEC_MAX, variant_level=1)}
        if interface != NAME or name not in values:
            raise dbus.DBusException("no such property", name="org.freedesktop.DBus.Error.UnknownProperty")
        return values[name]


def main():
    refuse = sys.argv[1] == "--refuse"
    ready_file = sys.argv[-1]
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(os.environ["DBUS_SYSTEM_BUS_ADDRESS"])
    name = dbus.service.BusName(NAME, bus)
    service = RealtimeKit(bus, refuse)
    with open(ready_file, "w") as ready:
        ready.write("ready\n")
    GLib.MainLoop().run()
    del name, service


if __name__ == "__main__":
    main()
