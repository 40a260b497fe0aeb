#include "platform/desktop_row.h"
#include "platform/session_environment.h"
#include "platform/wayland/wayland_socket.h"
#include "platform/wayland/wlroots/open_wlroots_desktop.h"

namespace vellumar {

namespace {

std::string Place() { return "on Wayland display " + VariableValue("WAYLAND_DISPLAY").value_or("wayland-0"); }

}  // namespace

// Any Wayland session calls for it: the compositor may be any wlroots one.
extern const DesktopHooks kWlrootsHooks;
const DesktopHooks kWlrootsHooks{.called_for = WaylandCalledFor,
                                 .place = Place,
                                 .check_first = WaylandSocketProblem,
                                 .open = OpenWlrootsDesktop};

}  // namespace vellumar
