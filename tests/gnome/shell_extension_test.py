#!/usr/bin/python3
"""The project's GNOME Shell extension, end to end on headless GNOME Shell.

A second remote-desktop session of the compositor is the hand: it moves the
pointer, presses the buttons and Esc as a person would. The command-line
program records and replays; a full-screen Wayland client (pointer_log_client)
shows what the applications receive; this script, an ordinary session-bus
client, tries what any other program could.

  shell_extension_test.py GROUP CLI POINTER_LOG_CLIENT WORK_DIR [WINDOW]

GROUP is one of: record, window, escape, privacy, forked, disable, lost (on GNOME Shell
with the extension), absent (on a bare mutter, without it). WINDOW, for the
window group, is the window program.
"""

import os
import select
import signal
import socket
import subprocess
import sys
import time

import dbus

UUID = "pointer-watch@vellumar10"
WATCH_PATH = "/org/gnome/Shell/Extensions/Vellumar10Pointer"
WATCH_INTERFACE = "org.gnome.Shell.Extensions.Vellumar10Pointer"
BTN = {1: 272, 3: 273}
ESCAPE_KEYSYM = 0xFF1B
ESCAPE_CODE = 1
# Debian's interpreter, which has python3-dbus.
# Each state of a path is held for this long: several ticks of a 20 ms
# recording, so that every state shows in the pair.
HOLD = 0.12


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def wait_for(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.02)
    raise Failure(what)


class Hand:
    """A remote-desktop session of mutter, as the person's own mouse and keyboard."""

    def __init__(self, bus):
        desktop = bus.get_object("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop")
        path = desktop.CreateSession(dbus_interface="org.gnome.Mutter.RemoteDesktop")
        self.session = dbus.Interface(bus.get_object("org.gnome.Mutter.RemoteDesktop", path),
                                      "org.gnome.Mutter.RemoteDesktop.Session")
        session_id = bus.get_object("org.gnome.Mutter.RemoteDesktop", path).Get(
            "org.gnome.Mutter.RemoteDesktop.Session", "SessionId",
            dbus_interface="org.freedesktop.DBus.Properties")
        cast = bus.get_object("org.gnome.Mutter.ScreenCast", "/org/gnome/Mutter/ScreenCast")
        cast_path = cast.CreateSession({"remote-desktop-session-id": session_id},
                                       dbus_interface="org.gnome.Mutter.ScreenCast")
        self.stream = bus.get_object("org.gnome.Mutter.ScreenCast", cast_path).RecordMonitor(
            "", {}, dbus_interface="org.gnome.Mutter.ScreenCast.Session")
        self.session.Start()
        self.held = set()
        # The stream takes absolute motions once mutter has set it up.
        deadline = time.monotonic() + 10
        while True:
            try:
                self.session.NotifyPointerMotionAbsolute(self.stream, 1.0, 1.0)
                break
            except dbus.DBusException:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.05)

    def move(self, x, y):
        self.session.NotifyPointerMotionAbsolute(self.stream, float(x), float(y))

    def button(self, number, pressed):
        self.session.NotifyPointerButton(BTN[number], pressed)
        (self.held.add if pressed else self.held.discard)(number)

    def escape(self):
        self.keys(ESCAPE_KEYSYM)

    def keys(self, *keysyms):
        """Presses the keys in order, then lets them go in the reverse one."""
        for keysym in keysyms:
            self.session.NotifyKeyboardKeysym(keysym, True)
            time.sleep(0.03)
        for keysym in reversed(keysyms):
            self.session.NotifyKeyboardKeysym(keysym, False)
            time.sleep(0.03)

    def step(self, verb, *numbers):
        """One step of a path: move X Y, down B, up B, click B (down and up 2 ms apart), tap B (down and
        up sent together, so that the Shell takes both from its input thread at once)."""
        if verb == "move":
            self.move(*numbers)
        elif verb == "down":
            self.button(numbers[0], True)
        elif verb == "up":
            self.button(numbers[0], False)
        elif verb == "click":
            self.button(numbers[0], True)
            time.sleep(0.002)
            self.button(numbers[0], False)
        elif verb == "tap":
            self.session.NotifyPointerButton(BTN[numbers[0]], True, ignore_reply=True)
            self.session.NotifyPointerButton(BTN[numbers[0]], False, ignore_reply=True)
        time.sleep(HOLD)

    def leave(self):
        if self.session is None:
            return
        for number in list(self.held):
            self.button(number, False)
        self.session.Stop()
        self.session = None


def path_states(path):
    """The states (X,Y,CODE) a path goes through, each once, as a pair's runs show them."""
    x = y = 0
    held = set()
    states = []
    for verb, *numbers in path:
        clicked = None
        if verb == "move":
            x, y = numbers
        elif verb == "down":
            held.add(numbers[0])
        elif verb == "up":
            held.discard(numbers[0])
        elif verb in ("click", "tap"):
            clicked = numbers[0]
        if clicked is not None:
            states.append((x, y, code_of(held | {clicked})))
        states.append((x, y, code_of(held)))
    return runs(states)


def code_of(held):
    return (1 if 1 in held else 0) + (2 if 3 in held else 0)


def runs(states):
    return [state for index, state in enumerate(states) if index == 0 or states[index - 1] != state]


def read_trace(name):
    with open(name + ".trc", "rb") as trace:
        data = trace.read()
    lines = data.split(b"\r\n")
    check(lines[-1] == b"", f"{name}.trc does not end with CR LF")
    samples = [tuple(int(part) for part in line.decode().split(",")) for line in lines[:-1]]
    with open(name + ".stp", "rb") as step:
        check(step.read() == f"{len(samples)}\r\n".encode(), f"{name}.stp does not hold {len(samples)}")
    return samples


def write_trace(name, samples):
    with open(name + ".trc", "wb") as trace:
        trace.write(b"".join(f"{x},{y},{code}\r\n".encode() for x, y, code in samples))
    with open(name + ".stp", "wb") as step:
        step.write(f"{len(samples)}\r\n".encode())


class Programs:
    """The command-line program and the pointer log client, each stopped by its PID at the end."""

    def __init__(self, cli, log_client, work, window):
        self.cli = cli
        self.window = window
        self.log_client = log_client
        self.work = work
        self.running = []
        self.verbose = set()

    def start_cli(self, *arguments, name="cli", verbose=False):
        options = ["--desktop", "gnome"] + (["--verbose"] if verbose else [])
        if verbose:
            self.verbose.add(name)
        process = subprocess.Popen([self.cli, *options, *arguments], cwd=self.work,
                                   stdout=open(os.path.join(self.work, name + ".out"), "w"),
                                   stderr=open(os.path.join(self.work, name + ".err"), "w"))
        self.running.append(process)
        return process

    def finish_cli(self, process, seconds, name="cli"):
        try:
            status = process.wait(seconds)
        except subprocess.TimeoutExpired:
            raise Failure(f"{name} did not end within {seconds} s")
        with open(os.path.join(self.work, name + ".out")) as out, \
                open(os.path.join(self.work, name + ".err")) as err:
            return status, out.read(), "".join(line for line in err if not self.is_verbose_line(name, line))

    def is_verbose_line(self, name, line):
        return name in self.verbose and (line.startswith("vellumar10-cli: Desktop: ") or
                                         line.startswith("vellumar10-cli: the ") and "timer's thread runs" in line)

    def await_started(self, name):
        """Until the program started with verbose=True runs its timer: its watch and Esc are then taken."""
        def started():
            with open(os.path.join(self.work, name + ".err")) as err:
                return any("timer's thread runs" in line for line in err)
        wait_for(started, 20, f"{name} did not start within 20 s")

    def start_window(self):
        environment = dict(os.environ, QT_QPA_PLATFORM="wayland")
        # --verbose: it says when a recording starts (how its timer thread runs).
        process = subprocess.Popen([self.window, "--desktop", "gnome", "--verbose"], cwd=self.work,
                                   env=environment, stdout=open(os.path.join(self.work, "window.out"), "w"),
                                   stderr=subprocess.STDOUT)
        self.running.append(process)
        return process

    def start_log_client(self, hand):
        log = open(os.path.join(self.work, "pointer.log"), "w+")
        process = subprocess.Popen([self.log_client], stdout=log)
        self.running.append(process)
        wait_for(lambda: "mapped" in self.log(), 10, "the pointer log client's window was not shown")
        # GNOME Shell starts in the overview; Esc leaves it, and the window
        # then has the keyboard focus. GNOME Shell 48 may still show the
        # overview at the end of its start after the window was focused: the
        # focus counts once it has been kept for a second.
        focused_since = None
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            if self.focused():
                focused_since = focused_since or time.monotonic()
                if time.monotonic() - focused_since >= 1:
                    return process
            else:
                focused_since = None
                hand.escape()
            time.sleep(0.5)
        raise Failure("the pointer log client's window did not keep the keyboard focus")

    def focused(self):
        changes = [line for line in self.log().splitlines() if line in ("focus", "no focus")]
        return bool(changes) and changes[-1] == "focus"

    def log(self):
        with open(os.path.join(self.work, "pointer.log")) as log:
            return log.read()

    def stop_all(self):
        for process in self.running:
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


def await_extension(bus):
    def answers():
        try:
            bus.get_object("org.gnome.Shell", WATCH_PATH).Introspect(
                dbus_interface="org.freedesktop.DBus.Introspectable").index(WATCH_INTERFACE)
            return True
        except (dbus.DBusException, ValueError):
            return False
    wait_for(answers, 20, "the extension's object did not appear on the bus")


def watch_calls(bus):
    return dbus.Interface(bus.get_object("org.gnome.Shell", WATCH_PATH), WATCH_INTERFACE)


def open_watch(watch, **options):
    """OpenWatch as the program calls it, handing over the Shell's end of a socket; this end."""
    readings, shells = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    try:
        watch.OpenWatch(dbus.types.UnixFd(shells), **options)
    finally:
        shells.close()
    return readings


def shell_closes(readings, seconds):
    """Whether the Shell closes its end of a watch's socket within the time."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        ready, _, _ = select.select([readings], [], [], 0.1)
        if ready and readings.recv(64) == b"":
            return True
    return False


def refusal_of(call):
    try:
        call()
    except dbus.DBusException as error:
        return error.get_dbus_name()
    return None


# The path recorded: presses and releases of each button, both at once, moves
# while held, quick clicks of 2 ms and quicker taps, and the monitor's corners.
RECORDED_PATH = [
    ("move", 400, 200), ("move", 430, 220), ("down", 1), ("move", 470, 260), ("move", 510, 300), ("up", 1),
    ("move", 550, 320), ("click", 1), ("move", 560, 330), ("down", 3), ("move", 590, 350), ("up", 3),
    ("click", 3), ("move", 630, 380), ("click", 1), ("click", 1), ("down", 1), ("down", 3),
    ("move", 660, 400), ("up", 1), ("up", 3), ("move", 1023, 0), ("move", 0, 767), ("click", 3),
    ("move", 700, 420), ("tap", 1), ("move", 720, 430), ("tap", 3), ("tap", 1), ("move", 730, 440),
]


def record_cases(bus, programs, hand):
    """The command line records the hand's path, exact, every click present, until Esc."""
    hand.step(*RECORDED_PATH[0])
    record = programs.start_cli("record", "path", "--interval", "20", name="record", verbose=True)
    # The desktop is open once the watch is: until then the first state holds.
    programs.await_started("record")
    # The first readings go through a Shell that may lag behind the timer.
    time.sleep(1)
    for step in RECORDED_PATH[1:]:
        hand.step(*step)
    hand.escape()
    status, out, err = programs.finish_cli(record, 10, "record")
    check(status == 0, f"record ended with {status}: {err}")
    check(out.startswith("Recorded "), f"record did not print its summary: {out!r}")
    recorded = runs(read_trace(os.path.join(programs.work, "path")))
    expected = path_states(RECORDED_PATH)
    check(recorded == expected, f"the pair's states {recorded} are not the path's {expected}")


# Away from the window, which GNOME Shell puts in the middle of the monitor.
WINDOW_PATH = [
    ("move", 1500, 900), ("move", 1530, 920), ("down", 1), ("move", 1570, 960), ("up", 1), ("click", 1),
    ("move", 1600, 980), ("click", 3), ("down", 3), ("move", 1650, 1000), ("up", 3), ("click", 1),
    ("move", 1919, 1079), ("move", 1700, 1010),
]
ALT = 0xFFE9


def window_cases(bus, programs, hand):
    """The window, natively on Wayland, records the hand's path with Start and Stop."""
    hand.escape()
    hand.step(*WINDOW_PATH[0])
    window = programs.start_window()

    def recording():
        with open(os.path.join(programs.work, "window.out")) as out:
            return "timer's thread runs" in out.read()

    # Alt+R reaches the window once the Shell has shown and focused it, which
    # takes seconds on a busy machine: it is pressed again until a recording
    # has started.
    # GNOME Shell 48 may show its overview over the window instead, where the
    # keys go to its search: there a first Esc only empties the search the R
    # went into, a second closes the overview, before the next try (a
    # recording in the window does not stop on Esc).
    deadline = time.monotonic() + 30
    tried = False
    while not recording():
        check(window.poll() is None, "the window program ended")
        check(time.monotonic() < deadline, "Alt+R started no recording within 30 s")
        if tried:
            hand.escape()
            time.sleep(0.2)
            hand.escape()
        hand.keys(ALT, ord("r"))
        tried = True
        try:
            wait_for(recording, 2, "")
        except Failure:
            pass
    # The first readings go through a Shell that may lag behind the timer.
    time.sleep(1)
    for step in WINDOW_PATH[1:]:
        hand.step(*step)
    hand.keys(ALT, ord("s"))
    trace = os.path.join(programs.work, "default")
    wait_for(lambda: os.path.exists(trace + ".stp"), 5, "Stop wrote no default pair")
    recorded = runs(read_trace(trace))
    expected = path_states(WINDOW_PATH)
    check(recorded == expected, f"the pair's states {recorded} are not the path's {expected}")
    check(window.poll() is None, "the window program ended")


def escape_cases(bus, programs, hand):
    """Esc by the hand ends a replay with both buttons up, and goes back to the applications after."""
    programs.start_log_client(hand)
    hand.move(100, 100)
    time.sleep(0.2)
    hand.escape()
    wait_for(lambda: f"key {ESCAPE_CODE} down" in programs.log(), 5,
             "Esc did not reach the application before the replay")
    # Ten seconds with the left button held after the first second.
    samples = [(50 + index % 500, 60 + index % 300, 0 if index < 50 else 1) for index in range(500)]
    write_trace(os.path.join(programs.work, "held"), samples)
    replay = programs.start_cli("replay", "held", "--interval", "20", name="replay")
    wait_for(lambda: "press left" in programs.log(), 10, "the replay did not press the left button")
    before = programs.log().count(f"key {ESCAPE_CODE} down")
    hand.escape()
    status, _, err = programs.finish_cli(replay, 5, "replay")
    check(status == 0, f"replay ended by Esc with {status}: {err}")
    log = programs.log()
    check(log.count(f"key {ESCAPE_CODE} down") == before, "Esc reached the application during the replay")
    presses = log.count("press left")
    check(log.count("release left") == presses, "the replay ended with the left button held")
    hand.escape()
    wait_for(lambda: programs.log().count(f"key {ESCAPE_CODE} down") == before + 1, 5,
             "Esc did not reach the application after the replay: the grab was kept")
    # The safety stop reads through the extension too: the mouse taken back
    # ends a replay.
    replay = programs.start_cli("replay", "held", "--interval", "20", name="taken")
    wait_for(lambda: programs.log().count("press left") > presses, 10, "the second replay did not press")
    # As a person does, the hand keeps moving: a single move may land just
    # before the replay's next one and be overtaken by it.
    for step in range(100):
        if replay.poll() is not None:
            break
        hand.move(900 + step % 2, 700)
        time.sleep(0.02)
    status, _, err = programs.finish_cli(replay, 5, "taken")
    check(status == 0, f"replay ended by the mouse taken back with {status}: {err}")
    log = programs.log()
    check(log.count("release left") == log.count("press left"), "the replay taken back left the button held")


def privacy_cases(bus, programs, hand):
    """Only our programs may watch; a watch serves the connection that opened it and ends with it."""
    watch = watch_calls(bus)
    refused = f"{WATCH_INTERFACE}.Refused"
    no_watch = f"{WATCH_INTERFACE}.NoWatch"
    try:
        open_watch(watch)
        raise Failure("a program not ours (python3) was given a watch")
    except dbus.DBusException as error:
        check(error.get_dbus_name() == refused, f"a program not ours was answered {error.get_dbus_name()}")
        for path in [os.readlink("/proc/self/exe"), os.path.realpath(programs.cli)]:
            check(path in error.get_dbus_message(), f"the refusal does not name {path}: {error.get_dbus_message()}")
    programs.start_log_client(hand)
    hand.move(300, 300)
    # What any program of the user could see on the bus: one line a message.
    monitor = subprocess.Popen(["dbus-monitor", "--profile"], stdout=subprocess.PIPE, text=True)
    record = programs.start_cli("record", "watched", "--interval", "20", name="record", verbose=True)
    programs.await_started("record")
    watched_from = time.time()
    for step in [("move", 330, 300), ("click", 1), ("move", 340, 320), ("click", 3), ("move", 310, 300)]:
        hand.step(*step)
    watched_until = time.time()
    monitor.terminate()
    seen = [line.split("	") for line in monitor.communicate(timeout=5)[0].splitlines() if not line.startswith("#")]
    recorders = {fields[3] for fields in seen if len(fields) > 7 and fields[7] == "OpenWatch"}
    recorders.discard(bus.get_unique_name())
    check(len(recorders) == 1, f"dbus-monitor saw no OpenWatch of the recording, or more than one: {recorders}")
    carried = [fields for fields in seen if len(fields) > 4 and watched_from <= float(fields[1]) <= watched_until
               and recorders & {fields[3], fields[4]}]
    check(not carried, f"the recording's readings went over the bus, where dbus-monitor saw {len(carried)} "
                       f"messages while the hand moved: {carried[:3]}")
    for name, call in [("GrabEscape", watch.GrabEscape), ("ReleaseEscape", watch.ReleaseEscape)]:
        check(refusal_of(call) == no_watch, f"{name} served a connection that opened no watch")
    # Closing a watch it never opened ends nobody's.
    watch.CloseWatch()
    hand.step("move", 320, 310)
    hand.step("click", 1)
    hand.escape()
    status, _, err = programs.finish_cli(record, 10, "record")
    check(status == 0, f"record ended with {status} after another client's calls: {err}")
    check((320, 310, 1) in read_trace(os.path.join(programs.work, "watched")),
          "the click after another client's calls was not recorded")
    # A program that dies holding Esc gives it back as it leaves the bus.
    record = programs.start_cli("record", "killed", "--interval", "20", name="killed", verbose=True)
    programs.await_started("killed")
    record.kill()
    record.wait()
    before = programs.log().count(f"key {ESCAPE_CODE} down")
    hand.escape()
    wait_for(lambda: programs.log().count(f"key {ESCAPE_CODE} down") == before + 1, 5,
             "Esc stayed taken after the program holding it died")


def forked_reader(connection, granted_pid, cli, report):
    """A fork of the allowed program's process, on the connection it inherited: what it is given."""
    watch = dbus.Interface(connection.get_object("org.gnome.Shell", WATCH_PATH), WATCH_INTERFACE)

    def outcome(name, call):
        try:
            call()
            os.write(report, f"{name} answered\n".encode())
        except dbus.DBusException as error:
            os.write(report, f"{name} {error.get_dbus_name()} {error.get_dbus_message()}\n".encode())

    readings = []
    deadline = time.monotonic() + 10
    while os.path.realpath(f"/proc/{granted_pid}/exe") != cli and time.monotonic() < deadline:
        time.sleep(0.01)
    outcome("running-open", lambda: readings.append(open_watch(watch, timeout=2)))
    got = readings and select.select(readings, [], [], 2)[0] and len(readings[0].recv(64)) > 0
    os.write(report, f"running-read {'answered' if got else 'nothing'}\n".encode())
    # The allowed program ends; this process, its fork, is handed to another
    # parent.
    while os.getppid() == granted_pid and time.monotonic() < deadline + 10:
        time.sleep(0.01)
    closed = readings and shell_closes(readings[0], 5)
    os.write(report, f"ended-read {'closed' if closed else 'open'}\n".encode())
    outcome("ended-escape", lambda: watch.GrabEscape(timeout=2))
    outcome("ended-open", lambda: open_watch(watch, timeout=2))


def forked_cases(bus, programs, hand):
    """A watch serves the process it was granted to: a fork sharing its connection loses it when it ends."""
    write_trace(os.path.join(programs.work, "idle"), [(300 + index % 50, 300, 0) for index in range(150)])
    cli = os.path.realpath(programs.cli)
    results, report = os.pipe()
    granted = os.fork()
    if granted == 0:
        # This process connects, keeps a fork of itself on the connection,
        # then becomes the allowed program: the bus daemon names it as the
        # connection's process.
        code = 1
        try:
            os.close(results)
            connection = dbus.bus.BusConnection(os.environ["DBUS_SESSION_BUS_ADDRESS"])
            parent = os.getpid()
            if os.fork() == 0:
                forked_reader(connection, parent, cli, report)
                code = 0
            else:
                os.chdir(programs.work)
                output = os.open("granted.out", os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
                os.dup2(output, 1)
                os.dup2(output, 2)
                os.execv(cli, [cli, "--desktop", "simulated", "replay", "idle", "--interval", "20"])
        finally:
            os._exit(code)
    os.close(report)
    _, status = os.waitpid(granted, 0)
    check(os.waitstatus_to_exitcode(status) == 0, "the allowed program the fork's parent became failed")
    said = b""
    deadline = time.monotonic() + 20
    while said.count(b"\n") < 5 and time.monotonic() < deadline:
        ready, _, _ = select.select([results], [], [], 1)
        if ready:
            chunk = os.read(results, 4096)
            if not chunk:
                break
            said += chunk
    os.close(results)
    lines = dict(line.split(" ", 1) for line in said.decode().splitlines())
    check(lines.get("running-open") == "answered" and lines.get("running-read") == "answered",
          f"the fork was not given a watch while the allowed program ran (the case shows nothing): {lines}")
    # The Shell ends the watch by itself: its socket closes.
    check(lines.get("ended-read") == "closed",
          f"the watch went on writing to the fork after the allowed program had ended: {lines}")
    check(lines.get("ended-escape", "").startswith(f"{WATCH_INTERFACE}.NoWatch "),
          f"ended-escape: the watch went on serving the fork after the allowed program had ended: {lines}")
    check(lines.get("ended-open", "").startswith(f"{WATCH_INTERFACE}.Refused "),
          f"the fork was given a new watch after the allowed program had ended: {lines}")
    check("not a process that has ended" in lines["ended-open"],
          f"the refusal does not say the process has ended: {lines['ended-open']}")


def disable_cases(bus, programs, hand):
    """Disabling the extension ends a recording with one line and the pair written; enable works again."""
    hand.move(200, 200)
    record = programs.start_cli("record", "cut", "--interval", "20", name="cut", verbose=True)
    programs.await_started("cut")
    hand.step("move", 210, 220)
    subprocess.run(["gnome-extensions", "disable", UUID], check=True)
    status, _, err = programs.finish_cli(record, 10, "cut")
    check(status == 1, f"record went on or ended with {status} once the extension was disabled")
    lines = err.strip().split("\n")
    check(len(lines) == 1 and "written to cut.trc and cut.stp" in lines[0],
          f"record did not end with one line saying the pair was written: {err!r}")
    samples = read_trace(os.path.join(programs.work, "cut"))
    check(f"; {len(samples):,} sample" in lines[0], f"the line does not give the {len(samples)} samples written")
    check((210, 220, 0) in samples, "the pair lost what was recorded before the extension was disabled")
    # The headless Shell has no screen shield to ask whether the screen is
    # locked.
    check("extension was disabled" in lines[0] and "gnome-extensions disable" in lines[0],
          f"the line does not say the extension was disabled: {lines[0]!r}")
    # Quickly in a row, as the screen lock does.
    for verb in ["enable", "disable", "enable"]:
        subprocess.run(["gnome-extensions", verb, UUID], check=True)
    await_extension(bus)
    record = programs.start_cli("record", "again", "--interval", "20", name="again", verbose=True)
    programs.await_started("again")
    hand.step("move", 240, 250)
    hand.escape()
    status, _, err = programs.finish_cli(record, 10, "again")
    check(status == 0, f"record after enabling again ended with {status}: {err}")
    check((240, 250, 0) in read_trace(os.path.join(programs.work, "again")),
          "the recording after enabling again did not follow the pointer")
    # A replay ends at its next move, with one line.
    write_trace(os.path.join(programs.work, "long"), [(100 + index % 400, 100, 0) for index in range(500)])
    replay = programs.start_cli("replay", "long", "--interval", "20", name="replay", verbose=True)
    programs.await_started("replay")
    subprocess.run(["gnome-extensions", "disable", UUID], check=True)
    status, _, err = programs.finish_cli(replay, 5, "replay")
    check(status == 1 and len(err.strip().split("\n")) == 1 and "extension" in err,
          f"the replay did not end with one line once the extension was disabled: {status} {err!r}")


def lost_cases(bus, programs, hand):
    """A recording ends saying what became of GNOME Shell: frozen, then killed."""
    shell = int(os.environ["VELLUMAR_MUTTER_PID"])
    for case, stop, seen in [("frozen", signal.SIGSTOP, "did not answer"),
                             ("killed", signal.SIGKILL, "left the session bus")]:
        record = programs.start_cli("record", case, "--interval", "20", name=case)
        time.sleep(1.5)
        hand.step("move", 250, 260)
        if stop == signal.SIGKILL:
            # The hand's session goes with the Shell.
            hand.leave()
        os.kill(shell, stop)
        try:
            status, _, err = programs.finish_cli(record, 10, case)
        finally:
            if stop == signal.SIGSTOP:
                os.kill(shell, signal.SIGCONT)
        lines = err.strip().split("\n")
        check(status == 1 and len(lines) == 1, f"the {case} Shell did not end the recording with one line: {err!r}")
        check(seen in lines[0] and "screen" not in lines[0],
              f"the line for the {case} Shell does not say what was seen: {lines[0]!r}")
        check((250, 260, 0) in read_trace(os.path.join(programs.work, case)),
              f"the pair lost what was recorded before the Shell was {case}")


def absent_cases(bus, programs, hand):
    """Without the extension the refusal says how to enable it."""
    record = programs.start_cli("record", "none", "--interval", "20", name="none")
    status, _, err = programs.finish_cli(record, 20, "none")
    check(status == 1, f"record without the extension ended with {status}")
    lines = err.strip().split("\n")
    check(len(lines) == 1 and f'gnome-extensions enable {UUID}' in lines[0] and "log out and in" in lines[0],
          f"the refusal does not say how to enable the extension: {err!r}")
    check(not os.path.exists(os.path.join(programs.work, "none.trc")), "a refused record wrote a pair")


GROUPS = {"record": record_cases, "window": window_cases, "escape": escape_cases, "privacy": privacy_cases,
          "forked": forked_cases, "disable": disable_cases, "lost": lost_cases, "absent": absent_cases}


def main():
    group, cli, log_client, work = sys.argv[1:5]
    os.makedirs(work, exist_ok=True)
    for leftover in os.listdir(work):
        if leftover.endswith((".trc", ".stp", ".out", ".err", ".log")):
            os.remove(os.path.join(work, leftover))
    bus = dbus.SessionBus()
    if group != "absent":
        await_extension(bus)
    programs = Programs(cli, log_client, work, sys.argv[5] if len(sys.argv) > 5 else None)
    hand = Hand(bus)
    try:
        GROUPS[group](bus, programs, hand)
    except Failure as failure:
        print(f"shell_extension_test {group}: {failure}", file=sys.stderr)
        for name in sorted(os.listdir(work)):
            if name.endswith((".out", ".err")):
                with open(os.path.join(work, name)) as text:
                    print(f"--- {name}\n{text.read()}", file=sys.stderr)
        return 1
    finally:
        hand.leave()
        programs.stop_all()
    return 0


if __name__ == "__main__":
    sys.exit(main())
