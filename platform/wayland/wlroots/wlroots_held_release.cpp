#include "platform/wayland/wlroots/wlroots_held_release.h"

#include <wayland-client.h>

#include <chrono>

#include "platform/wayland/common/display_io.h"
#include "platform/wayland/common/held_buttons_news.h"
#include "platform/wayland/wlroots/registry_globals.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace vellumar::wlroots {

namespace {

// Within the guardian's own deadline for all its releases.
constexpr std::chrono::milliseconds kAnswerTimeout{1000};

}  // namespace

bool ReleaseWlrootsButtons(const std::string& address, std::span<const unsigned char> buttons) {
    wl_display* display = wl_display_connect(address.c_str());
    if (display == nullptr) return false;
    bool released = false;
    {
        RegistryGlobals globals(display);
        if (wayland::RoundTrip(display, kAnswerTimeout) && globals.PointerManager() != nullptr) {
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
            // Answered before the connection closes, as sway drops what it
            // has not read by then.
            released = wayland::RoundTrip(display, kAnswerTimeout);
        }
    }
    wl_display_disconnect(display);
    return released;
}

}  // namespace vellumar::wlroots
