#!/usr/bin/env python3
"""A stand-in for the system tray's status notifier watcher
(org.kde.StatusNotifierWatcher), which Plasma's panel runs: prints
"registered SERVICE" as an item registers and "gone SERVICE" as its name
leaves the bus, until it is ended.

Usage: status_notifier_watcher.py
"""
import sys

from gi.repository import Gio, GLib

INTERFACE = """<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
</interface></node>"""

items = []


def say(line):
    print(line, flush=True)


def call(connection, sender, _path, _interface, method, parameters, invocation):
    if method == "RegisterStatusNotifierItem":
        service = parameters.unpack()[0]
        # An item may give its object path instead of its name.
        if service.startswith("/"):
            service = sender
        items.append(service)
        say(f"registered {service}")
        Gio.bus_watch_name_on_connection(connection, service, Gio.BusNameWatcherFlags.NONE, None,
                                         lambda _c, name: say(f"gone {name}"))
    invocation.return_value(None)


def get_property(_connection, _sender, _path, _interface, name):
    if name == "RegisteredStatusNotifierItems":
        return GLib.Variant("as", items)
    if name == "IsStatusNotifierHostRegistered":
        return GLib.Variant("b", True)
    return GLib.Variant("i", 0)


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
    bus.register_object("/StatusNotifierWatcher", node.interfaces[0], call, get_property, None)
    owned = Gio.bus_own_name_on_connection(bus, "org.kde.StatusNotifierWatcher", Gio.BusNameOwnerFlags.NONE,
                                           lambda *_: say("watching"), lambda *_: sys.exit(1))
    GLib.MainLoop().run()
    Gio.bus_unown_name(owned)


main()
