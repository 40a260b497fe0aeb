#include "platform/desktop_row.h"
#include "platform/session_environment.h"
#include "platform/wayland/kde/kde_desktop.h"
#include "platform/wayland/wayland_socket.h"

namespace vellumar {

namespace {

// KWin's fake input needs a Wayland connection, so only WAYLAND_DISPLAY
// calls for it.
std::optional<std::string> CalledFor() {
    if (!VariableValue("WAYLAND_DISPLAY")) return std::nullopt;
    return WaylandSessionOf("KDE");
}

std::string Place() { return "on Wayland display " + VariableValue("WAYLAND_DISPLAY").value_or(""); }

}  // namespace

extern const DesktopHooks kKdeHooks;
const DesktopHooks kKdeHooks{
    .called_for = CalledFor, .place = Place, .check_first = WaylandSocketProblem, .open = OpenKdeDesktop};

}  // namespace vellumar
