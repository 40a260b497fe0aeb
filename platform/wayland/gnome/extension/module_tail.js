
export default class Vellumar10PointerExtension extends Extension {
    enable() {
        this._watch = new PointerWatch(ALLOWED_PROGRAMS);
        this._watch.enable();
    }

    disable() {
        this._watch.disable();
        this._watch = null;
    }
}
