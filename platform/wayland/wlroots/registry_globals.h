#pragma once

#include <cstdint>
#include <string_view>

#include "platform/wayland/common/output_registry.h"

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwlr_virtual_pointer_manager_v1;

namespace vellumar::wlroots {

// The compositor's globals the backend uses, bound as the registry announces
// them: the outputs (wayland::OutputRegistry), the first seat and the virtual
// pointer manager, kept as first bound.
class RegistryGlobals final : public wayland::OutputRegistry {
public:
    explicit RegistryGlobals(wl_display* display) : OutputRegistry(display) {}
    ~RegistryGlobals() override;

    // Null while the compositor has announced none.
    wl_seat* Seat() const { return seat_; }
    zwlr_virtual_pointer_manager_v1* PointerManager() const { return pointer_manager_; }

private:
    void Announced(wl_registry* registry, std::uint32_t name, std::string_view interface,
                   std::uint32_t version) override;

    wl_seat* seat_ = nullptr;
    zwlr_virtual_pointer_manager_v1* pointer_manager_ = nullptr;
};

}  // namespace vellumar::wlroots
