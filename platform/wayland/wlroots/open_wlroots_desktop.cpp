#include "platform/wayland/wlroots/open_wlroots_desktop.h"

#include <wayland-client.h>

#include "platform/wayland/common/compositor_connection.h"
#include "platform/wayland/wlroots/registry_globals.h"
#include "platform/wayland/wlroots/wlroots_desktop.h"

namespace vellumar {

namespace {

std::string WhyNotUsable(const wlroots::RegistryGlobals& globals) {
    if (globals.PointerManager() == nullptr) {
        return "This Wayland compositor does not offer virtual pointers "
               "(zwlr_virtual_pointer_manager_v1); replaying needs a wlroots compositor such as "
               "sway, Hyprland, river or labwc.";
    }
    return globals.WhyNoLayout();
}

}  // namespace

std::unique_ptr<Desktop> OpenWlrootsDesktop(std::string& why_not) {
    wl_display* display = wayland::ConnectToSessionCompositor(why_not);
    if (display == nullptr) {
        return nullptr;
    }
    auto globals = std::make_unique<wlroots::RegistryGlobals>(display);
    why_not = wayland::AwaitGlobalsAndOutputs(display);
    if (why_not.empty()) {
        why_not = WhyNotUsable(*globals);
    }
    if (!why_not.empty()) {
        globals.reset();
        wl_display_disconnect(display);
        return nullptr;
    }
    return std::make_unique<WlrootsDesktop>(display, std::move(globals));
}

}  // namespace vellumar
