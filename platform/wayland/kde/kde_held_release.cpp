#include "platform/wayland/kde/kde_held_release.h"

#include <wayland-client.h>

#include <chrono>

#include "fake-input-client-protocol.h"
#include "platform/wayland/kde/kwin_globals.h"
#include "platform/wayland/common/display_io.h"
#include "platform/wayland/common/held_buttons_news.h"

namespace vellumar::kde {

namespace {

// Within the guardian's own deadline for all its releases.
constexpr std::chrono::milliseconds kAnswerTimeout{1000};

}  // namespace

bool ReleaseKdeButtons(const std::string& address, std::span<const unsigned char> buttons) {
    wl_display* display = wl_display_connect(address.c_str());
    if (display == nullptr) return false;
    bool released = false;
    {
        KwinGlobals globals(display);
        if (wayland::RoundTrip(display, kAnswerTimeout) && globals.FakeInput() != nullptr) {
            AuthenticateFakeInput(globals.FakeInput());
            wayland::LetApplicationsTakeThePointer(display);
            org_kde_kwin_fake_input_pointer_motion(globals.FakeInput(), 0, 0);
            for (const unsigned char button : buttons) {
                org_kde_kwin_fake_input_button(globals.FakeInput(), wayland::ButtonCode(button),
                                               WL_POINTER_BUTTON_STATE_RELEASED);
            }
            // Answered before the connection closes, as KWin drops what it
            // has not read by then.
            released = wayland::RoundTrip(display, kAnswerTimeout);
        }
    }
    wl_display_disconnect(display);
    return released;
}

}  // namespace vellumar::kde
