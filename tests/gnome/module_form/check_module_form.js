// Loads the module form of the extension as GNOME Shell 45 and later do (its
// default export, constructed, then enable and disable), twice in a row as a
// screen lock does, and checks that its object is on the session bus exactly
// while it is enabled and that a program not allowed is refused a watch, in
// words that name it and the programs allowed.
//   gjs -m check_module_form.js EXTENSION_JS (on a session bus of its own)
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import System from 'system';

const PATH = '/org/gnome/Shell/Extensions/Vellumar10Pointer';
const INTERFACE = 'org.gnome.Shell.Extensions.Vellumar10Pointer';

function fail(message) {
    printerr(`check_module_form: ${message}`);
    System.exit(1);
}

// The last refusal's words.
let message = '';

// Asks on a second connection, since the bus delivers a call to the very
// connection that exported the object only through the main loop.
// OpenWatch is handed a socket of the kind the program hands over.
function call(connection, member) {
    const loop = new GLib.MainLoop(null, false);
    let outcome = null;
    let parameters = null;
    let fds = null;
    if (member === 'OpenWatch') {
        const socket = Gio.Socket.new(Gio.SocketFamily.UNIX, Gio.SocketType.SEQPACKET, Gio.SocketProtocol.DEFAULT);
        fds = Gio.UnixFDList.new_from_array([socket.get_fd()]);
        parameters = new GLib.Variant('(h)', [0]);
    }
    connection.call_with_unix_fd_list(Gio.DBus.session.get_unique_name(), PATH, INTERFACE, member, parameters,
        null, Gio.DBusCallFlags.NONE, 2000, fds, null, (source, result) => {
            try {
                source.call_with_unix_fd_list_finish(result);
                outcome = 'answered';
            } catch (error) {
                outcome = Gio.DBusError.get_remote_error(error) ?? error.message;
                message = error.message;
            }
            loop.quit();
        });
    loop.run();
    return outcome;
}

const module = await import(`file://${ARGV[0]}`);
const extension = new module.default({uuid: 'pointer-watch@vellumar10'});
const other = Gio.DBusConnection.new_for_address_sync(
    Gio.dbus_address_get_for_bus_sync(Gio.BusType.SESSION, null),
    Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, null, null);
for (let round = 1; round <= 2; round++) {
    extension.enable();
    const refused = call(other, 'OpenWatch');
    if (refused !== `${INTERFACE}.Refused`)
        fail(`round ${round}: a program not allowed was answered "${refused}" instead of a refusal`);
    for (const path of ['/nonexistent/vellumar10', GLib.file_read_link('/proc/self/exe')]) {
        if (!message.includes(path))
            fail(`round ${round}: the refusal "${message}" does not name ${path}`);
    }
    if (call(other, 'GrabEscape') !== `${INTERFACE}.NoWatch`)
        fail(`round ${round}: Esc was taken for a connection without a watch`);
    extension.disable();
    if (call(other, 'GrabEscape') !== 'org.freedesktop.DBus.Error.UnknownMethod')
        fail(`round ${round}: the object stayed on the bus after disable`);
}
print('check_module_form: loaded, enabled and disabled twice, refusals given');
