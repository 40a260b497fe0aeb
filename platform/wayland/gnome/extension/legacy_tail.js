
// Its enable and disable are the extension's: the Shell calls them at each
// login, screen lock and unlock.
/* exported init */
function init() {
    return new PointerWatch(ALLOWED_PROGRAMS);
}
