#!/usr/bin/env python3
"""Asks the KWin effect for a watch on a bus connection this process
inherited (bus_heir), already authenticated and named: prints the effect's
answer, "granted" or "refused", and exits 0; 1 with one line on any other
answer.

Usage: inherited_watch.py FD
"""
import sys

from gi.repository import Gio, GLib


def main():
    socket = Gio.Socket.new_from_fd(int(sys.argv[1]))
    stream = socket.connection_factory_create_connection()
    # Neither authentication nor Hello: the connection is already on the bus.
    bus = Gio.DBusConnection.new_sync(stream, None, Gio.DBusConnectionFlags.NONE, None, None)
    try:
        bus.call_sync("org.kde.KWin", "/org/kde/Vellumar10/PointerWatch", "org.kde.Vellumar10.PointerWatch",
                      "OpenWatch", None, None, Gio.DBusCallFlags.NONE, 5000, None)
    except GLib.Error as error:
        if Gio.DBusError.get_remote_error(error) == "org.kde.Vellumar10.PointerWatch.Refused":
            print("refused")
            return 0
        print(f"inherited_watch.py: the call failed: {error.message}", file=sys.stderr)
        return 1
    print("granted")
    return 0


sys.exit(main())
