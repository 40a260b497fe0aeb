#include "platform/desktop_row.h"
#include "platform/session_environment.h"
#include "platform/x11/x11_desktop.h"
#include "platform/xwayland_desktop.h"

namespace vellumar {

namespace {

std::optional<std::string> CalledFor() {
    if (!VariableValue("DISPLAY")) return std::nullopt;
    return "DISPLAY is set";
}

std::string Place() { return "on display " + VariableValue("DISPLAY").value_or(""); }

std::unique_ptr<Desktop> Open(std::string& why_not) { return X11Desktop::Open(nullptr, why_not); }

// The DISPLAY of a Wayland session is XWayland's, where a replay reaches
// only X11 windows: where the session's own desktop refused, that refusal is
// the answer; else it is chosen, seeing the pointer only over X11 windows
// (docs/behaviour.md, "XWayland").
std::optional<std::string> FitToSession(std::unique_ptr<Desktop>& desktop, std::string& why,
                                        bool others_refused) {
    if (!WaylandCalledFor()) return std::nullopt;
    if (others_refused) {
        return "The X display " + VariableValue("DISPLAY").value_or("") +
               " is XWayland's, where a replay reaches only X11 windows, so it is not used by itself; "
               "--desktop x11 asks for it.";
    }
    desktop = std::make_unique<XWaylandDesktop>(std::move(desktop));
    why +=
        ", on a Wayland session: it sees the pointer only over X11 windows, so recording and Loop are off; "
        "--desktop x11 turns them on";
    return std::nullopt;
}

}  // namespace

extern const DesktopHooks kX11Hooks;
const DesktopHooks kX11Hooks{
    .called_for = CalledFor, .place = Place, .open = Open, .fit_to_session = FitToSession};

}  // namespace vellumar
