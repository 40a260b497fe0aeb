#include "platform/wayland/kde/kwin_globals.h"

#include <wayland-client.h>

#include <algorithm>

#include "fake-input-client-protocol.h"

namespace vellumar::kde {

KwinGlobals::~KwinGlobals() {
    // Fake input has no destructor request before version 5; the proxy goes.
    if (fake_input_ != nullptr) {
        org_kde_kwin_fake_input_destroy(fake_input_);
    }
}

// Fake input's version 4 is the newest this build knows.
void KwinGlobals::Announced(wl_registry* registry, std::uint32_t name, std::string_view interface,
                            std::uint32_t version) {
    if (interface == org_kde_kwin_fake_input_interface.name && fake_input_ == nullptr) {
        fake_input_version_ = std::min<std::uint32_t>(version, 4);
        fake_input_ = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, fake_input_version_));
    }
}

void AuthenticateFakeInput(org_kde_kwin_fake_input* fake_input) {
    // KWin 5 asks for the reason without showing it to anyone; later ones
    // may show it.
    org_kde_kwin_fake_input_authenticate(fake_input, "Vellumar10",
                                         "Replays recorded mouse movement and clicks.");
}

}  // namespace vellumar::kde
