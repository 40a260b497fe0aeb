#include "platform/wayland/wlroots/registry_globals.h"

#include <wayland-client.h>

#include <algorithm>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace vellumar::wlroots {

RegistryGlobals::~RegistryGlobals() {
    if (pointer_manager_ != nullptr) {
        zwlr_virtual_pointer_manager_v1_destroy(pointer_manager_);
    }
    if (seat_ != nullptr) {
        wl_seat_destroy(seat_);
    }
}

// Version 1 of the seat and the virtual pointer manager has all that is used.
void RegistryGlobals::Announced(wl_registry* registry, std::uint32_t name, std::string_view interface,
                                std::uint32_t) {
    if (interface == wl_seat_interface.name && seat_ == nullptr) {
        seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (interface == zwlr_virtual_pointer_manager_v1_interface.name && pointer_manager_ == nullptr) {
        pointer_manager_ = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    }
}

}  // namespace vellumar::wlroots
