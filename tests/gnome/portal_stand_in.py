#!/usr/bin/python3
"""A stand-in for the desktop portal's remote desktop and screen cast, for tests.

It owns org.freedesktop.portal.Desktop on the session bus and answers the
requests a program makes there as the real portal does: every request returns
a request object path at once and answers later with a Response signal on it;
Start asks "the person" unless a valid restore token came with SelectDevices.
What the person answers is given on the command line, one answer per question
in order. Behind it, the session is a real one of the headless mutter on the
same bus, as xdg-desktop-portal-gnome makes it, so pointer events reach the
desktop and the stream is a real PipeWire stream.

Everything asked and answered goes to the log file, one line each, for the test
to read:
  CreateSession
  SelectDevices types=2 persist_mode=2 restore_token=stand-in-token-1
  SelectSources types=1 cursor_mode=4
  question granted | question declined | restored stand-in-token-1
  Start restore_token=stand-in-token-2
  OpenPipeWireRemote
  Close

Usage: portal_stand_in.py --log FILE [--answers grant,decline] [--version N]
                          [--cursor-modes MASK]
Prints "ready" once it owns the name.
"""
import argparse
import os
import socket
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PORTAL_NAME = "org.freedesktop.portal.Desktop"
PORTAL_PATH = "/org/freedesktop/portal/desktop"
REMOTE_DESKTOP = "org.freedesktop.portal.RemoteDesktop"
SCREEN_CAST = "org.freedesktop.portal.ScreenCast"
REQUEST = "org.freedesktop.portal.Request"
SESSION = "org.freedesktop.portal.Session"
MUTTER_REMOTE_DESKTOP = "org.gnome.Mutter.RemoteDesktop"
MUTTER_SCREEN_CAST = "org.gnome.Mutter.ScreenCast"

POINTER = 2
MONITOR = 1
CURSOR_AS_METADATA = 4
PERSIST_UNTIL_REVOKED = 2
# mutter's own number for the cursor as stream metadata.
MUTTER_CURSOR_AS_METADATA = 2


def sender_part(sender):
    return sender.lstrip(":").replace(".", "_")


class Session(dbus.service.Object):
    """One program's session: what it selected, and mutter's session behind."""

    def __init__(self, portal, path, sender):
        super().__init__(portal.bus, path)
        self.portal = portal
        self.path = path
        self.sender = sender
        self.devices = None
        self.persist_mode = 0
        self.restore_token = ""
        self.sources = None
        self.started = False
        self.mutter_path = None
        self.stream_path = None
        self.node_id = None

    @dbus.service.method(SESSION, in_signature="", out_signature="", sender_keyword="sender")
    def Close(self, sender=None):
        self.portal.check_owner(self, sender)
        self.portal.log("Close")
        if self.mutter_path is not None:
            self.portal.mutter_call(self.mutter_path, "Stop")
        self.remove_from_connection()
        del self.portal.sessions[self.path]


class Portal(dbus.service.Object):
    def __init__(self, bus, options):
        super().__init__(bus, PORTAL_PATH)
        self.bus = bus
        self.log_file = open(options.log, "a", buffering=1)
        self.answers = [answer for answer in options.answers.split(",") if answer]
        self.version = options.version
        self.cursor_modes = options.cursor_modes
        self.sessions = {}
        self.valid_tokens = set()
        self.tokens_issued = 0
        self.properties = {
            REMOTE_DESKTOP: {"AvailableDeviceTypes": dbus.UInt32(7), "version": dbus.UInt32(self.version)},
            SCREEN_CAST: {
                "AvailableSourceTypes": dbus.UInt32(7),
                "AvailableCursorModes": dbus.UInt32(self.cursor_modes),
                "version": dbus.UInt32(4),
            },
        }

    def log(self, line):
        self.log_file.write(line + "\n")

    def respond(self, sender, token, code, results):
        """Sends the request's Response once the method has returned, as the portal does."""
        path = "%s/request/%s/%s" % (PORTAL_PATH, sender_part(sender), token)

        def emit():
            signal = dbus.lowlevel.SignalMessage(path, REQUEST, "Response")
            signal.set_destination(sender)
            signal.append(dbus.UInt32(code), dbus.Dictionary(results, signature="sv"))
            self.bus.send_message(signal)
            return False

        GLib.idle_add(emit)
        return dbus.ObjectPath(path)

    def check_owner(self, session, sender):
        if session.sender != sender:
            raise dbus.exceptions.DBusException("not your session", name="org.freedesktop.DBus.Error.AccessDenied")

    def session_of(self, path, sender):
        session = self.sessions.get(str(path))
        if session is None:
            raise dbus.exceptions.DBusException("no such session", name="org.freedesktop.DBus.Error.InvalidArgs")
        self.check_owner(session, sender)
        return session

    def mutter_call(self, path, member, *arguments, interface=MUTTER_REMOTE_DESKTOP + ".Session"):
        """A call to mutter that does not wait, so events keep their order and this loop keeps running."""
        mutter = self.bus.get_object(MUTTER_REMOTE_DESKTOP, path)
        getattr(mutter, member)(
            *arguments,
            dbus_interface=interface,
            reply_handler=lambda *reply: None,
            error_handler=lambda error: self.log("mutter refused %s: %s" % (member, error)),
        )

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.properties[interface][name]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.properties[interface]

    @dbus.service.method(REMOTE_DESKTOP, in_signature="a{sv}", out_signature="o", sender_keyword="sender")
    def CreateSession(self, options, sender=None):
        self.log("CreateSession")
        path = "%s/session/%s/%s" % (PORTAL_PATH, sender_part(sender), options["session_handle_token"])
        self.sessions[path] = Session(self, path, sender)
        # The real portal sends the handle as a string.
        return self.respond(sender, options["handle_token"], 0, {"session_handle": dbus.String(path)})

    @dbus.service.method(REMOTE_DESKTOP, in_signature="oa{sv}", out_signature="o", sender_keyword="sender")
    def SelectDevices(self, session_path, options, sender=None):
        session = self.session_of(session_path, sender)
        words = ["SelectDevices", "types=%d" % options.get("types", 7)]
        if self.version >= 2:
            session.persist_mode = int(options.get("persist_mode", 0))
            session.restore_token = str(options.get("restore_token", ""))
            if "persist_mode" in options:
                words.append("persist_mode=%d" % session.persist_mode)
            if session.restore_token:
                words.append("restore_token=" + session.restore_token)
        else:
            session.restore_token = ""
        self.log(" ".join(words))
        session.devices = int(options.get("types", 7))
        return self.respond(sender, options["handle_token"], 0, {})

    @dbus.service.method(SCREEN_CAST, in_signature="oa{sv}", out_signature="o", sender_keyword="sender")
    def SelectSources(self, session_path, options, sender=None):
        session = self.session_of(session_path, sender)
        types = int(options.get("types", MONITOR))
        cursor_mode = int(options.get("cursor_mode", 1))
        self.log("SelectSources types=%d cursor_mode=%d" % (types, cursor_mode))
        if "persist_mode" in options or "restore_token" in options:
            self.log("persistence asked of a remote desktop screen cast")
            return self.respond(sender, options["handle_token"], 2, {})
        session.sources = (types, cursor_mode)
        return self.respond(sender, options["handle_token"], 0, {})

    @dbus.service.method(REMOTE_DESKTOP, in_signature="osa{sv}", out_signature="o", sender_keyword="sender")
    def Start(self, session_path, parent_window, options, sender=None):
        session = self.session_of(session_path, sender)
        token = options["handle_token"]
        if session.restore_token in self.valid_tokens:
            self.valid_tokens.discard(session.restore_token)
            self.log("restored " + session.restore_token)
        else:
            answer = self.answers.pop(0) if self.answers else "decline"
            self.log("question " + ("granted" if answer == "grant" else "declined"))
            if answer != "grant":
                return self.respond(sender, token, 1, {})
        self.start_mutter(session, sender, token)
        return dbus.ObjectPath("%s/request/%s/%s" % (PORTAL_PATH, sender_part(sender), token))

    def start_mutter(self, session, sender, token):
        """Makes mutter's sessions as the GNOME portal does, and answers Start once the stream is there."""
        remote = self.bus.get_object(MUTTER_REMOTE_DESKTOP, "/org/gnome/Mutter/RemoteDesktop")
        session.mutter_path = remote.CreateSession(dbus_interface=MUTTER_REMOTE_DESKTOP)
        mutter_session = self.bus.get_object(MUTTER_REMOTE_DESKTOP, session.mutter_path)
        session_id = mutter_session.Get(MUTTER_REMOTE_DESKTOP + ".Session", "SessionId",
                                        dbus_interface=dbus.PROPERTIES_IFACE)
        cast = self.bus.get_object(MUTTER_SCREEN_CAST, "/org/gnome/Mutter/ScreenCast")
        cast_path = cast.CreateSession({"remote-desktop-session-id": session_id}, dbus_interface=MUTTER_SCREEN_CAST)
        cast_session = self.bus.get_object(MUTTER_SCREEN_CAST, cast_path)
        cursor = MUTTER_CURSOR_AS_METADATA if session.sources[1] == CURSOR_AS_METADATA else 0
        session.stream_path = cast_session.RecordMonitor(
            "", {"cursor-mode": dbus.UInt32(cursor)}, dbus_interface=MUTTER_SCREEN_CAST + ".Session")

        def stream_added(node_id):
            if session.node_id is not None:
                return
            session.node_id = int(node_id)
            session.started = True
            results = {
                "devices": dbus.UInt32(session.devices & POINTER),
                "streams": dbus.Array([(dbus.UInt32(node_id), {"source_type": dbus.UInt32(MONITOR)})],
                                      signature="(ua{sv})"),
            }
            words = ["Start"]
            if self.version >= 2 and session.persist_mode == PERSIST_UNTIL_REVOKED:
                self.tokens_issued += 1
                new_token = "stand-in-token-%d" % self.tokens_issued
                self.valid_tokens.add(new_token)
                results["restore_token"] = dbus.String(new_token)
                words.append("restore_token=" + new_token)
            self.log(" ".join(words))
            self.respond(sender, token, 0, results)

        self.bus.add_signal_receiver(stream_added, signal_name="PipeWireStreamAdded",
                                     dbus_interface=MUTTER_SCREEN_CAST + ".Stream", path=session.stream_path)
        self.mutter_call(session.mutter_path, "Start")

    @dbus.service.method(SCREEN_CAST, in_signature="oa{sv}", out_signature="h", sender_keyword="sender")
    def OpenPipeWireRemote(self, session_path, options, sender=None):
        self.session_of(session_path, sender)
        self.log("OpenPipeWireRemote")
        remote = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        remote.connect(os.path.join(os.environ["XDG_RUNTIME_DIR"], "pipewire-0"))
        descriptor = dbus.types.UnixFd(remote)
        remote.close()
        return descriptor

    @dbus.service.method(REMOTE_DESKTOP, in_signature="oa{sv}udd", out_signature="", sender_keyword="sender")
    def NotifyPointerMotionAbsolute(self, session_path, options, stream, x, y, sender=None):
        session = self.session_of(session_path, sender)
        if not session.started or stream != session.node_id:
            raise dbus.exceptions.DBusException("no such stream", name="org.freedesktop.DBus.Error.InvalidArgs")
        self.mutter_call(session.mutter_path, "NotifyPointerMotionAbsolute", session.stream_path, x, y)

    @dbus.service.method(REMOTE_DESKTOP, in_signature="oa{sv}iu", out_signature="", sender_keyword="sender")
    def NotifyPointerButton(self, session_path, options, button, state, sender=None):
        session = self.session_of(session_path, sender)
        if not session.started:
            raise dbus.exceptions.DBusException("not started", name="org.freedesktop.DBus.Error.Failed")
        self.mutter_call(session.mutter_path, "NotifyPointerButton", button, state != 0)


def main():
    parser = argparse.ArgumentParser(description="A stand-in desktop portal for tests.")
    parser.add_argument("--log", required=True)
    parser.add_argument("--answers", default="grant")
    parser.add_argument("--version", type=int, default=2)
    parser.add_argument("--cursor-modes", type=int, default=7)
    options = parser.parse_args()
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(PORTAL_NAME, bus, do_not_queue=True)
    portal = Portal(bus, options)
    print("ready", flush=True)
    loop = GLib.MainLoop()
    try:
        loop.run()
    except KeyboardInterrupt:
        pass
    del portal, name
    return 0


if __name__ == "__main__":
    sys.exit(main())
