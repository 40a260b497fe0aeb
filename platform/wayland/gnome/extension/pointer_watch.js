// The logic of the Shell extension, shared by its two forms: the module form
// (GNOME 45 and later) and the older form (GNOME 43 and 44) are each this file
// between a head that brings the Shell's modules in as the names below and a
// tail that hands PointerWatch to the Shell.
//
// What it offers, and to whom (README, "GNOME on Wayland"): the pointer's
// position and both buttons, and Esc while a replay runs, only to a process
// whose executable is one of the programs in ALLOWED_PROGRAMS, each on the
// connection that asked, and only while that connection is on the bus and the
// process it was granted to still runs that program (docs/behaviour.md, "Only
// our installed programs may watch the pointer on GNOME").

const BUS_PATH = '/org/gnome/Shell/Extensions/Vellumar10Pointer';
const INTERFACE = 'org.gnome.Shell.Extensions.Vellumar10Pointer';
const INTERFACE_XML = `<node>
  <interface name="${INTERFACE}">
    <method name="OpenWatch"/>
    <method name="CloseWatch"/>
    <method name="ReadPointer">
      <arg type="i" direction="out" name="x"/>
      <arg type="i" direction="out" name="y"/>
      <arg type="b" direction="out" name="left"/>
      <arg type="b" direction="out" name="right"/>
      <arg type="u" direction="out" name="left_presses"/>
      <arg type="u" direction="out" name="right_presses"/>
    </method>
    <method name="GrabEscape"/>
    <method name="ReleaseEscape"/>
    <signal name="EscapePressed"/>
  </interface>
</node>`;

// The modifier mask of global.get_pointer() holds the buttons. mutter's
// native backend has long put the right button in the second button's bit
// (512) and the middle one in the third's, as measured on GNOME 43.
const LEFT_MASK = 1 << 8;
const RIGHT_MASK = 1 << 9;
// A click of 2 ms goes unseen by a poll of 5 ms about half the time; a poll
// of 1 ms has caught every one measured. It runs only while a watch is open.
const POLL_MS = 1;
// A watch whose process ended while a fork of it keeps the connection makes
// no call that would end it: it is looked at this often as well.
const PROCESS_CHECK_MS = 500;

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

// "a", "a and b", "a, b and c".
function listOf(items) {
    return items.length < 2 ? items.join('') : `${items.slice(0, -1).join(', ')} and ${items[items.length - 1]}`;
}

class PointerWatch {
    constructor(allowedPrograms) {
        this._allowed = new Set(allowedPrograms);
        this._watches = new Map();
        this._object = null;
        this._poll = 0;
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
        // The screen lock disables every extension: every watch ends, and a
        // client finds out at its next call.
        for (const sender of [...this._watches.keys()])
            this._endWatch(sender);
        this._object.unexport();
        this._object = null;
    }

    OpenWatchAsync(_parameters, invocation) {
        const sender = invocation.get_sender();
        const watch = this._watches.get(sender);
        if (watch !== undefined && this._stillGranted(watch)) {
            invocation.return_value(null);
            return;
        }
        this._endWatch(sender);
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
                    const caller = process === null ? 'a process that has ended' : process.program;
                    invocation.return_dbus_error(`${INTERFACE}.Refused`,
                        `The Vellumar10 GNOME Shell extension lets only ${listOf([...this._allowed])} ` +
                        `watch the pointer, not ${caller}.`);
                    return;
                }
                if (!this._watches.has(sender))
                    this._startWatch(sender, pid, process);
                invocation.return_value(null);
            });
    }

    CloseWatchAsync(_parameters, invocation) {
        const sender = invocation.get_sender();
        if (this._watches.has(sender))
            this._endWatch(sender);
        invocation.return_value(null);
    }

    ReadPointerAsync(_parameters, invocation) {
        const watch = this._watchOf(invocation);
        if (watch === null)
            return;
        const [x, y] = this._sample();
        const primary = Main.layoutManager.primaryMonitor;
        // The buttons as they are now, and every press since the last reading
        // counted, so clicks between two readings are not lost.
        const reading = [x - (primary ? primary.x : 0), y - (primary ? primary.y : 0),
            watch.left, watch.right, watch.leftPresses, watch.rightPresses];
        watch.leftPresses = 0;
        watch.rightPresses = 0;
        invocation.return_value(new GLib.Variant('(iibbuu)', reading));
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

    _startWatch(sender, pid, process) {
        const [, , mask] = global.get_pointer();
        const watch = {
            left: (mask & LEFT_MASK) !== 0,
            right: (mask & RIGHT_MASK) !== 0,
            leftPresses: 0,
            rightPresses: 0,
            escape: false,
            pid,
            program: process.program,
            started: process.started,
            // The watch ends when its connection leaves the bus, also when the
            // program dies.
            nameWatch: Gio.bus_watch_name_on_connection(Gio.DBus.session, sender,
                Gio.BusNameWatcherFlags.NONE, null, () => this._endWatch(sender)),
        };
        this._watches.set(sender, watch);
        if (this._poll === 0) {
            this._poll = GLib.timeout_add(GLib.PRIORITY_DEFAULT, POLL_MS, () => {
                this._sample();
                return GLib.SOURCE_CONTINUE;
            });
        }
        if (this._processCheck === 0) {
            this._processCheck = GLib.timeout_add(GLib.PRIORITY_DEFAULT, PROCESS_CHECK_MS, () => {
                for (const [watchSender, watch] of [...this._watches]) {
                    if (!this._stillGranted(watch))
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
        this._watches.delete(sender);
        this._releaseEscapeUnlessWanted();
        if (this._watches.size === 0) {
            GLib.source_remove(this._poll);
            this._poll = 0;
            GLib.source_remove(this._processCheck);
            this._processCheck = 0;
            this._hideIndicator();
        }
    }

    // Reads the pointer once and latches every press into every watch.
    _sample() {
        const [x, y, mask] = global.get_pointer();
        const left = (mask & LEFT_MASK) !== 0;
        const right = (mask & RIGHT_MASK) !== 0;
        for (const watch of this._watches.values()) {
            if (left && !watch.left)
                watch.leftPresses++;
            if (right && !watch.right)
                watch.rightPresses++;
            watch.left = left;
            watch.right = right;
        }
        return [x, y];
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
