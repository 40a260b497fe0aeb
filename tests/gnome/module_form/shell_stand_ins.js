// What the module form imports from GNOME Shell, standing in for it so that
// gjs alone can load the extension: the real Gio and GLib, the rest only as
// far as enable and disable reach without a watch.
import GLib from 'gi://GLib';

export const Clutter = {EVENT_PROPAGATE: false};
export const Meta = {KeyBindingAction: {NONE: 0}, KeyBindingFlags: {NONE: 0}};
export const Shell = {ActionMode: {NONE: 0, ALL: ~0}};
export const St = {Icon: class {}};
export const Main = {layoutManager: {primaryMonitor: {x: 0, y: 0}}, panel: {}, wm: {}};
export const PanelMenu = {Button: class {}};

export class Extension {
    constructor(metadata) {
        this.metadata = metadata;
    }
}

globalThis.global = {
    get_pointer: () => [0, 0, 0],
    display: {},
};

export const GLibForTests = GLib;
