// The older form, for GNOME 43 and 44. Assembled at build time from
// legacy_head.js, the list of allowed programs, pointer_watch.js and
// legacy_tail.js.
const {Clutter, Gio, GLib, Meta, Shell, St} = imports.gi;

const Main = imports.ui.main;
const PanelMenu = imports.ui.panelMenu;
