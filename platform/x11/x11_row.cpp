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

// The DISPLAY of a Wayland session is XWayland's, chosen only where no
// Wayland desktop opened (docs/behaviour.md, "XWayland").
void FitToSession(std::unique_ptr<Desktop>& desktop, std::string& why) {
    if (!WaylandCalledFor()) return;
    desktop = std::make_unique<XWaylandDesktop>(std::move(desktop));
    why +=
        ", on a Wayland session: it sees the pointer only over X11 windows, so recording and Loop are off; "
        "--desktop x11 turns them on";
}

}  // namespace

extern const DesktopHooks kX11Hooks;
const DesktopHooks kX11Hooks{
    .called_for = CalledFor, .place = Place, .open = Open, .fit_to_session = FitToSession};

}  // namespace vellumar
