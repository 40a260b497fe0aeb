#include "platform/desktop_row.h"
#include "platform/session_environment.h"
#include "platform/wayland/gnome/gnome_desktop.h"

namespace vellumar {

namespace {

std::optional<std::string> CalledFor() { return WaylandSessionOf("GNOME"); }

std::string Place() { return ""; }

// A compositor that answered without the wlroots protocols, where the session
// does not name GNOME, may still be GNOME's mutter (a headless one names no
// desktop).
std::string HintForRefusal(std::string_view refusal) {
    if (refusal.find("zwlr_virtual_pointer_manager_v1") == std::string_view::npos) return "";
    return " If the compositor is GNOME's mutter, --desktop gnome replays through its remote desktop.";
}

}  // namespace

extern const DesktopHooks kGnomeHooks;
const DesktopHooks kGnomeHooks{
    .called_for = CalledFor, .place = Place, .open = OpenGnomeDesktop, .hint_for_refusal = HintForRefusal};

}  // namespace vellumar
