
class Vellumar10PointerExtension {
    enable() {
        this._watch = new PointerWatch(ALLOWED_PROGRAMS);
        this._watch.enable();
    }

    disable() {
        this._watch.disable();
        this._watch = null;
    }
}

/* exported init */
function init() {
    return new Vellumar10PointerExtension();
}
