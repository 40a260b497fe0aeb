#include "platform/wayland/common/output_registry.h"

#include <wayland-client.h>

#include <algorithm>

#include "xdg-output-unstable-v1-client-protocol.h"

namespace vellumar::wayland {

OutputRegistry::OutputRegistry(wl_display* display) : registry_(wl_display_get_registry(display)) {
    static constexpr wl_registry_listener kListener{&Global, &GlobalRemoved};
    wl_registry_add_listener(registry_, &kListener, this);
}

OutputRegistry::~OutputRegistry() { wl_registry_destroy(registry_); }

std::string OutputRegistry::WhyNoLayout() const {
    if (has_output_manager_) return {};
    return "This Wayland compositor does not report its outputs' layout (zxdg_output_manager_v1), which "
           "replaying needs to place the pointer.";
}

void OutputRegistry::Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                            std::uint32_t version) {
    auto& self = *static_cast<OutputRegistry*>(data);
    const std::string_view announced = interface;
    // The output's version 2 brings the done event that ends each change (an
    // output offering only version 1 is left out), xdg-output's 3 its atomic
    // updates.
    if (announced == zxdg_output_manager_v1_interface.name && !self.has_output_manager_) {
        self.has_output_manager_ = true;
        self.outputs_.SetManager(static_cast<zxdg_output_manager_v1*>(wl_registry_bind(
            registry, name, &zxdg_output_manager_v1_interface, std::min<std::uint32_t>(version, 3))));
    } else if (announced == wl_output_interface.name) {
        if (version >= 2) {
            self.outputs_.Add(
                name, static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2)));
            ++self.outputs_announced_;
        }
    } else {
        self.Announced(registry, name, announced, version);
    }
}

void OutputRegistry::GlobalRemoved(void* data, wl_registry*, std::uint32_t name) {
    static_cast<OutputRegistry*>(data)->outputs_.Remove(name);
}

}  // namespace vellumar::wayland
