// The logic of the Shell extension, shared by its two forms: the module form
// (GNOME 45 and later) and the older form (GNOME 43 and 44) are each this file
// between a head that brings the Shell's modules in as the names below and a
// tail that hands PointerWatch to the Shell.
//
// What it offers, and to whom (README, "GNOME on Wayland"): the pointer's
// position and both buttons, written to a socket the caller hands over as
// each pointer event reaches the Shell, and Esc while a replay runs, only to
// a process
// whose executable is one of the programs in ALLOWED_PROGRAMS, each on the
// connection that asked, and only while that connection is on the bus and the
// process it was granted to still runs that program (docs/behaviour.md, "Only
// our installed programs may watch the pointer on GNOME").

const BUS_PATH = '/org/gnome/Shell/Extensions/Vellumar10Pointer';
const INTERFACE = 'org.gnome.Shell.Extensions.Vellumar10Pointer';
const INTERFACE_XML = `<node>
  <interface name="${INTERFACE}">
    <method name="OpenWatch">
      <arg type="h" direction="in" name="readings"/>
    </method>
    <method name="CloseWatch"/>
    <method name="GrabEscape"/>
    <method name="ReleaseEscape"/>
    <signal name="EscapePressed"/>
  </interface>
</node>`;

// The modifier mask of global.get_pointer() and of a motion event holds the
// buttons. mutter's native backend has long put the right button in the
// second button's bit (512) and the middle one in the third's, as measured
// on GNOME 43.
const LEFT_MASK = 1 << 8;
const RIGHT_MASK = 1 << 9;
// Clutter's numbers of the buttons in its events.
const LEFT_BUTTON = 1;
const RIGHT_BUTTON = 3;
// Every input event, those that go on to an application's window too,
// passes mutter's event filter as soon as the Shell's main loop takes it
// from the input thread, and there resets the idle monitor, which calls its
// user-active watches at once, while the event is still Clutter's current
// one. So each move and each press is written with the event's own
// position and button, before the stage sees it at its next frame, and
// nothing runs while the hand rests. A watch's callback runs once: it is
// armed again for the next event.

// A watch whose process ended while a fork of it keeps the connection makes
// no call that would end it: it is looked at this often as well, and each
// watch is told the Shell is alive, so a reader tells a frozen Shell from a
// still hand.
const PROCESS_CHECK_MS = 500;

// The records written to a watch's socket, one datagram each of five
// 32-bit words in the machine's order: the kind, then for a pointer record
// x and y from the primary monitor's corner and the buttons after and
// before the event (bit 1 left, bit 2 right), so each press shows as a bit
// set in the one and clear in the other. The program's reader is
// shell_pointer.cpp.
const RECORD_POINTER = 0;
const RECORD_UNLOADED = 1;
const RECORD_ALIVE = 2;
const LEFT_BIT = 1;
const RIGHT_BIT = 2;
// Room for the records of a few seconds of fast motion, so a recording that
// reads at its ticks never finds its watch ended for a full buffer.
const SEND_BUFFER = 1 << 20;
const SOL_SOCKET = 1;
const SO_SNDBUF = 7;

function recordOf(kind, x = 0, y = 0, buttons = 0, oldButtons = 0) {
    const words = new Uint32Array(5);
    const signed = new Int32Array(words.buffer);
    words[0] = kind;
    signed[1] = x;
    signed[2] = y;
    words[3] = buttons;
    words[4] = oldButtons;
    return new Uint8Array(words.buffer);
}

// The caller's socket, for records only: a Unix datagram socket the Shell
// never waits on, or null.
function readingsSocket(invocation, index) {
    const list = invocation.get_message().get_unix_fd_list();
    // Taken from the message, which would keep them open until collected.
    const fds = list === null ? [] : list.steal_fds();
    for (const [other, unwanted] of fds.entries()) {
        if (other !== index)
            GLib.close(unwanted);
    }
    if (index >= fds.length)
        return null;
    const fd = fds[index];
    let socket = null;
    try {
        socket = Gio.Socket.new_from_fd(fd);
    } catch (error) {
        GLib.close(fd);
        return null;
    }
    if (socket.get_family() !== Gio.SocketFamily.UNIX || socket.get_socket_type() !== Gio.SocketType.SEQPACKET) {
        socket.close();
        return null;
    }
    socket.set_blocking(false);
    try {
        socket.set_option(SOL_SOCKET, SO_SNDBUF, SEND_BUFFER);
    } catch (error) {
        // The system's own size then: a reader at its ticks keeps up.
    }
    return socket;
}

// What runs as the process of that PID now: its executable and its start
// time (field 22 of /proc/PID/stat, which a later process given the same
// PID does not share), or null once it has ended.
function processOf(pid) {
    try {
        const program = GLib.file_read_link(`/proc/${pid}/exe`);
        const [, contents] = GLib.file_get_contents(`/proc/${pid}/stat`);
        const stat = new TextDecoder().decode(contents);
        // The name in brackets may itself hold spaces and brackets.
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        return {program, started: fields[19]};
    } catch (error) {
        return null;
    }
}

// The record's buttons of a modifier mask.
function buttonsOf(mask) {
    return ((mask & LEFT_MASK) !== 0 ? LEFT_BIT : 0) | ((mask & RIGHT_MASK) !== 0 ? RIGHT_BIT : 0);
}

// "a", "a and b", "a, b and c".
function listOf(items) {
    return items.length < 2 ? items.join('') : `${items.slice(0, -1).join(', ')} and ${items[items.length - 1]}`;
}

class PointerWatch {
    constructor(allowedPrograms) {
        this._allowed = new Set(allowedPrograms);
        this._watches = new Map();
        this._object = null;
        this._idleMonitor = null;
        this._active = 0;
        this._x = 0;
        this._y = 0;
        this._buttons = 0;
        this._processCheck = 0;
        this._escapeAction = Meta.KeyBindingAction.NONE;
        this._acceleratorSignal = 0;
        this._indicator = null;
    }

    enable() {
        // A fresh object each time: the one of an earlier enable was
        // unexported by disable, so enable after disable never finds it
        // exported.
        this._object = Gio.DBusExportedObject.wrapJSObject(INTERFACE_XML, this);
        this._object.export(Gio.DBus.session, BUS_PATH);
    }

    disable() {
        // The screen lock disables every extension: every watch ends, and its
        // reader is told why.
        this._push(recordOf(RECORD_UNLOADED));
        for (const sender of [...this._watches.keys()])
            this._endWatch(sender);
        this._object.unexport();
        this._object = null;
    }

    OpenWatchAsync([index], invocation) {
        const sender = invocation.get_sender();
        // A watch opened again writes to the socket of the latest call.
        this._endWatch(sender);
        const socket = readingsSocket(invocation, index);
        if (socket === null) {
            invocation.return_dbus_error('org.freedesktop.DBus.Error.InvalidArgs',
                'OpenWatch takes a Unix socket of datagrams in order (SOCK_SEQPACKET) to write the readings to.');
            return;
        }
        Gio.DBus.session.call('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus',
            'GetConnectionUnixProcessID', new GLib.Variant('(s)', [sender]), new GLib.VariantType('(u)'),
            Gio.DBusCallFlags.NONE, -1, null, (connection, result) => {
                let pid = 0;
                let process = null;
                try {
                    [pid] = connection.call_finish(result).deepUnpack();
                    process = processOf(pid);
                } catch (error) {
                    process = null;
                }
                // The extension may have been disabled, or the caller left the
                // bus, while the bus daemon answered.
                if (this._object === null || process === null || !this._allowed.has(process.program)) {
                    socket.close();
                    const caller = process === null ? 'a process that has ended' : process.program;
                    invocation.return_dbus_error(`${INTERFACE}.Refused`,
                        `The Vellumar10 GNOME Shell extension lets only ${listOf([...this._allowed])} ` +
                        `watch the pointer, not ${caller}.`);
                    return;
                }
                this._endWatch(sender);
                this._startWatch(sender, pid, process, socket);
                invocation.return_value(null);
            });
    }

    CloseWatchAsync(_parameters, invocation) {
        const sender = invocation.get_sender();
        if (this._watches.has(sender))
            this._endWatch(sender);
        invocation.return_value(null);
    }

    GrabEscapeAsync(_parameters, invocation) {
        const watch = this._watchOf(invocation);
        if (watch === null)
            return;
        if (!this._grabEscape()) {
            invocation.return_dbus_error(`${INTERFACE}.GrabFailed`,
                'GNOME Shell refused to pass Esc on, since another program holds it.');
            return;
        }
        watch.escape = true;
        invocation.return_value(null);
    }

    ReleaseEscapeAsync(_parameters, invocation) {
        const watch = this._watchOf(invocation);
        if (watch === null)
            return;
        watch.escape = false;
        this._releaseEscapeUnlessWanted();
        invocation.return_value(null);
    }

    _watchOf(invocation) {
        const sender = invocation.get_sender();
        const watch = this._watches.get(sender);
        if (watch === undefined) {
            invocation.return_dbus_error(`${INTERFACE}.NoWatch`,
                'This connection has opened no watch of the pointer.');
            return null;
        }
        if (!this._stillGranted(watch)) {
            this._endWatch(sender);
            invocation.return_dbus_error(`${INTERFACE}.Ended`,
                `The process ${watch.pid} this watch was opened for no longer runs ${watch.program}.`);
            return null;
        }
        return watch;
    }

    // A connection outlives its process when a fork of it keeps it: the
    // watch is the process's, and ends with it or with its program.
    _stillGranted(watch) {
        const process = processOf(watch.pid);
        return process !== null && process.program === watch.program && process.started === watch.started;
    }

    _startWatch(sender, pid, process, socket) {
        if (this._idleMonitor === null) {
            [this._x, this._y, this._buttons] = this._pointerNow();
            this._idleMonitor = global.backend.get_core_idle_monitor();
            this._watchForInput();
        }
        const watch = {
            socket,
            escape: false,
            pid,
            program: process.program,
            started: process.started,
            // The watch ends when its connection leaves the bus, also when the
            // program dies.
            nameWatch: Gio.bus_watch_name_on_connection(Gio.DBus.session, sender,
                Gio.BusNameWatcherFlags.NONE, null, () => this._endWatch(sender)),
            // The caller's end never writes: this end turns readable only
            // when that one closes.
            hangup: GLib.unix_fd_add_full(GLib.PRIORITY_DEFAULT, socket.get_fd(),
                GLib.IOCondition.IN | GLib.IOCondition.HUP | GLib.IOCondition.ERR, () => {
                    this._endWatch(sender);
                    return GLib.SOURCE_REMOVE;
                }),
        };
        this._watches.set(sender, watch);
        this._send(sender, watch, this._pointerRecord(this._x, this._y, this._buttons));
        if (this._processCheck === 0) {
            this._processCheck = GLib.timeout_add(GLib.PRIORITY_DEFAULT, PROCESS_CHECK_MS, () => {
                for (const [watchSender, watch] of [...this._watches]) {
                    if (this._stillGranted(watch))
                        this._send(watchSender, watch, recordOf(RECORD_ALIVE));
                    else
                        this._endWatch(watchSender);
                }
                // The last watch's end has removed this source already.
                return this._processCheck === 0 ? GLib.SOURCE_REMOVE : GLib.SOURCE_CONTINUE;
            });
        }
        this._showIndicator();
    }

    _endWatch(sender) {
        const watch = this._watches.get(sender);
        if (watch === undefined)
            return;
        Gio.bus_unwatch_name(watch.nameWatch);
        if (watch.hangup !== 0)
            GLib.source_remove(watch.hangup);
        watch.socket.close();
        this._watches.delete(sender);
        this._releaseEscapeUnlessWanted();
        if (this._watches.size === 0) {
            if (this._active !== 0)
                this._idleMonitor.remove_watch(this._active);
            this._active = 0;
            this._idleMonitor = null;
            GLib.source_remove(this._processCheck);
            this._processCheck = 0;
            this._hideIndicator();
        }
    }

    _watchForInput() {
        this._active = this._idleMonitor.add_user_active_watch(() => {
            // mutter removes this watch as the callback returns; a record
            // that cannot be written may end the last watch meanwhile.
            this._active = 0;
            this._inputEvent(Clutter.get_current_event());
            if (this._idleMonitor !== null)
                this._watchForInput();
        });
    }

    // A press or release changes its own button; a move carries every
    // button's state. Without an event (the idle time reset over the bus),
    // the pointer as it is now.
    _inputEvent(event) {
        if (event === null) {
            this._report(...this._pointerNow());
            return;
        }
        const type = event.type();
        if (type !== Clutter.EventType.MOTION && type !== Clutter.EventType.BUTTON_PRESS &&
            type !== Clutter.EventType.BUTTON_RELEASE)
            return;
        const [stageX, stageY] = event.get_coords();
        const [x, y] = [Math.trunc(stageX), Math.trunc(stageY)];
        if (type === Clutter.EventType.MOTION) {
            this._report(x, y, buttonsOf(event.get_state()));
            return;
        }
        const button = event.get_button();
        const bit = button === LEFT_BUTTON ? LEFT_BIT : button === RIGHT_BUTTON ? RIGHT_BIT : 0;
        this._report(x, y, type === Clutter.EventType.BUTTON_PRESS ? this._buttons | bit : this._buttons & ~bit);
    }

    _pointerNow() {
        const [x, y, mask] = global.get_pointer();
        return [x, y, buttonsOf(mask)];
    }

    // Tells every watch of a change.
    _report(x, y, buttons) {
        if (x === this._x && y === this._y && buttons === this._buttons)
            return;
        const record = this._pointerRecord(x, y, buttons);
        this._x = x;
        this._y = y;
        this._buttons = buttons;
        this._push(record);
    }

    // From the primary monitor's corner, the buttons before it being the
    // ones of the last record.
    _pointerRecord(x, y, buttons) {
        const primary = Main.layoutManager.primaryMonitor;
        return recordOf(RECORD_POINTER, x - (primary ? primary.x : 0), y - (primary ? primary.y : 0), buttons,
            this._buttons);
    }

    _push(record) {
        for (const [sender, watch] of [...this._watches])
            this._send(sender, watch, record);
    }

    // A record that cannot be written would be a reading lost: the watch
    // ends instead, and its reader finds it ended.
    _send(sender, watch, record) {
        try {
            if (watch.socket.send(record, null) === record.length)
                return;
        } catch (error) {
            // Full, or the reader's end closed.
        }
        this._endWatch(sender);
    }

    _grabEscape() {
        if (this._escapeAction !== Meta.KeyBindingAction.NONE)
            return true;
        const action = global.display.grab_accelerator('Escape', Meta.KeyBindingFlags.NONE);
        if (action === Meta.KeyBindingAction.NONE)
            return false;
        this._escapeAction = action;
        Main.wm.allowKeybinding(Meta.external_binding_name_for_action(action), Shell.ActionMode.ALL);
        this._acceleratorSignal = global.display.connect('accelerator-activated', (_display, activated) => {
            if (activated !== this._escapeAction)
                return;
            // To each connection that asked for Esc, and to no other.
            for (const [sender, watch] of this._watches) {
                if (watch.escape)
                    Gio.DBus.session.emit_signal(sender, BUS_PATH, INTERFACE, 'EscapePressed', null);
            }
        });
        return true;
    }

    // Esc goes back to the applications once no watch wants it.
    _releaseEscapeUnlessWanted() {
        if (this._escapeAction === Meta.KeyBindingAction.NONE)
            return;
        for (const watch of this._watches.values()) {
            if (watch.escape)
                return;
        }
        global.display.disconnect(this._acceleratorSignal);
        this._acceleratorSignal = 0;
        Main.wm.allowKeybinding(Meta.external_binding_name_for_action(this._escapeAction), Shell.ActionMode.NONE);
        global.display.ungrab_accelerator(this._escapeAction);
        this._escapeAction = Meta.KeyBindingAction.NONE;
    }

    // GNOME keeps the pointer from programs on purpose: the person sees in
    // the top bar whenever one of ours reads it.
    _showIndicator() {
        if (this._indicator !== null)
            return;
        this._indicator = new PanelMenu.Button(0.0, 'Vellumar10 watches the pointer', true);
        this._indicator.add_child(new St.Icon({
            icon_name: 'input-mouse-symbolic',
            style_class: 'system-status-icon',
        }));
        Main.panel.addToStatusArea(INDICATOR_ROLE, this._indicator);
    }

    _hideIndicator() {
        if (this._indicator === null)
            return;
        this._indicator.destroy();
        this._indicator = null;
    }
}

const INDICATOR_ROLE = 'vellumar10-pointer-watch';
