/*
 * Turns the registry's announcements into bound proxies. The constructor only asks for the
 * registry and hooks up the two callbacks, so the getters have nothing to give until the display's
 * events are dispatched. Announced picks by interface name, keeping the seat and pointer manager
 * here and handing the output manager and the outputs to outputs_, which then owns them.
 */
#include "platform/wayland/wlroots/registry_globals.h"

#include <wayland-client.h>

#include <algorithm>
#include <string_view>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace vellumar::wlroots {

namespace {

template <typename Proxy>
Proxy* Bind(wl_registry* registry, std::uint32_t name, const wl_interface& interface, std::uint32_t offered,
            std::uint32_t wanted) {
    // Binding above the offered version is a protocol error; above the wanted one it could bring
    // events no listener here handles. Offered 4 and wanted 2 binds 2.
    return static_cast<Proxy*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

}  // namespace

RegistryGlobals::RegistryGlobals(wl_display* display) : registry_(wl_display_get_registry(display)) {
    // Static because libwayland keeps the listener's address, not a copy.
    static constexpr wl_registry_listener kListener{&Announced, &Withdrawn};
    wl_registry_add_listener(registry_, &kListener, this);
}

// The display must still be connected, also for outputs_, which is destroyed after this body.
RegistryGlobals::~RegistryGlobals() {
    if (pointer_manager_ != nullptr) {
        zwlr_virtual_pointer_manager_v1_destroy(pointer_manager_);
    }
    if (seat_ != nullptr) {
        wl_seat_destroy(seat_);
    }
    wl_registry_destroy(registry_);
}

void RegistryGlobals::Announced(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                                std::uint32_t version) {
    auto& self = *static_cast<RegistryGlobals*>(data);
    const std::string_view announced = interface;
    // Version 1 of the seat and the virtual pointer manager has all that is
    // used; the output's version 2 brings the done event that ends each
    // change (an output offering only version 1 is left out), xdg-output's 3
    // its atomic updates.
    if (announced == wl_seat_interface.name && self.seat_ == nullptr) {
        self.seat_ = Bind<wl_seat>(registry, name, wl_seat_interface, version, 1);
    } else if (announced == zwlr_virtual_pointer_manager_v1_interface.name &&
               self.pointer_manager_ == nullptr) {
        self.pointer_manager_ = Bind<zwlr_virtual_pointer_manager_v1>(
            registry, name, zwlr_virtual_pointer_manager_v1_interface, version, 1);
    } else if (announced == zxdg_output_manager_v1_interface.name && !self.has_output_manager_) {
        // The manager goes to outputs_, so this flag is what stops a second bind.
        self.has_output_manager_ = true;
        self.outputs_.SetManager(
            Bind<zxdg_output_manager_v1>(registry, name, zxdg_output_manager_v1_interface, version, 3));
    } else if (announced == wl_output_interface.name && version >= 2) {
        self.outputs_.Add(name, Bind<wl_output>(registry, name, wl_output_interface, version, 2));
        // Withdrawn does not lower this, so one output replaced by another still changes the
        // count.
        ++self.outputs_announced_;
    }
}

void RegistryGlobals::Withdrawn(void* data, wl_registry*, std::uint32_t name) {
    static_cast<RegistryGlobals*>(data)->outputs_.Remove(name);
}

}  // namespace vellumar::wlroots
