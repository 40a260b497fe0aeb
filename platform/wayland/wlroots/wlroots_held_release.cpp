#include "platform/wayland/wlroots/wlroots_held_release.h"

#include "platform/wayland/common/held_buttons_news.h"
#include "platform/wayland/wlroots/registry_globals.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace vellumar::wlroots {

bool ReleaseWlrootsButtons(const std::string& address, std::span<const unsigned char> buttons) {
    return wayland::ReleaseThroughFreshConnection<RegistryGlobals>(
        address, [buttons](const RegistryGlobals& globals, wl_display* display) {
            if (globals.PointerManager() == nullptr) return false;
            zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(
                globals.PointerManager(), globals.Seat());
            wayland::LetApplicationsTakeThePointer(display);
            zwlr_virtual_pointer_v1_motion(pointer, wayland::EventMilliseconds(), 0, 0);
            zwlr_virtual_pointer_v1_frame(pointer);
            for (const unsigned char button : buttons) {
                zwlr_virtual_pointer_v1_button(pointer, wayland::EventMilliseconds(),
                                               wayland::ButtonCode(button), WL_POINTER_BUTTON_STATE_RELEASED);
                zwlr_virtual_pointer_v1_frame(pointer);
            }
            zwlr_virtual_pointer_v1_destroy(pointer);
            return true;
        });
}

}  // namespace vellumar::wlroots
