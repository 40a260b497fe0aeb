#include "platform/wayland/kde/kwin_globals.h"

#include <wayland-client.h>

#include <algorithm>
#include <string_view>

#include "fake-input-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace vellumar::kde {

KwinGlobals::KwinGlobals(wl_display* display) : registry_(wl_display_get_registry(display)) {
    static constexpr wl_registry_listener kListener{&Announced, &Withdrawn};
    wl_registry_add_listener(registry_, &kListener, this);
}

KwinGlobals::~KwinGlobals() {
    // Fake input has no destructor request before version 5; the proxy goes.
    if (fake_input_ != nullptr) {
        org_kde_kwin_fake_input_destroy(fake_input_);
    }
    wl_registry_destroy(registry_);
}

void KwinGlobals::Announced(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                            std::uint32_t version) {
    auto& self = *static_cast<KwinGlobals*>(data);
    const std::string_view announced = interface;
    // Fake input's version 4 is the newest this build knows; the output's
    // version 2 brings the done event that ends each change, xdg-output's 3
    // its atomic updates.
    if (announced == org_kde_kwin_fake_input_interface.name && self.fake_input_ == nullptr) {
        self.fake_input_version_ = std::min<std::uint32_t>(version, 4);
        self.fake_input_ = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, self.fake_input_version_));
    } else if (announced == zxdg_output_manager_v1_interface.name && !self.has_output_manager_) {
        self.has_output_manager_ = true;
        self.outputs_.SetManager(static_cast<zxdg_output_manager_v1*>(wl_registry_bind(
            registry, name, &zxdg_output_manager_v1_interface, std::min<std::uint32_t>(version, 3))));
    } else if (announced == wl_output_interface.name && version >= 2) {
        self.outputs_.Add(name,
                          static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2)));
        ++self.outputs_announced_;
    }
}

void KwinGlobals::Withdrawn(void* data, wl_registry*, std::uint32_t name) {
    static_cast<KwinGlobals*>(data)->outputs_.Remove(name);
}

void AuthenticateFakeInput(org_kde_kwin_fake_input* fake_input) {
    // KWin 5 asks for the reason without showing it to anyone; later ones
    // may show it.
    org_kde_kwin_fake_input_authenticate(fake_input, "Vellumar10",
                                         "Replays recorded mouse movement and clicks.");
}

}  // namespace vellumar::kde
