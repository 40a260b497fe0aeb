#include "platform/wayland/kde/kde_held_release.h"

#include "fake-input-client-protocol.h"
#include "platform/wayland/common/held_buttons_news.h"
#include "platform/wayland/kde/kwin_globals.h"

namespace vellumar::kde {

bool ReleaseKdeButtons(const std::string& address, std::span<const unsigned char> buttons) {
    return wayland::ReleaseThroughFreshConnection<KwinGlobals>(
        address, [buttons](const KwinGlobals& globals, wl_display* display) {
            if (globals.FakeInput() == nullptr) return false;
            AuthenticateFakeInput(globals.FakeInput());
            wayland::LetApplicationsTakeThePointer(display);
            org_kde_kwin_fake_input_pointer_motion(globals.FakeInput(), 0, 0);
            for (const unsigned char button : buttons) {
                org_kde_kwin_fake_input_button(globals.FakeInput(), wayland::ButtonCode(button),
                                               WL_POINTER_BUTTON_STATE_RELEASED);
            }
            return true;
        });
}

}  // namespace vellumar::kde
