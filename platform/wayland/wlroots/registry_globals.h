#pragma once

#include <cstdint>

#include "platform/wayland/wlroots/output_watch.h"

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwlr_virtual_pointer_manager_v1;

namespace vellumar::wlroots {

// The compositor's globals the backend uses, bound as the registry announces
// them: the first seat, the virtual pointer manager, and every output with
// its logical geometry. Outputs come and go with the registry's events; the
// others are kept as first bound.
class RegistryGlobals {
public:
    explicit RegistryGlobals(wl_display* display);
    ~RegistryGlobals();
    RegistryGlobals(const RegistryGlobals&) = delete;
    RegistryGlobals& operator=(const RegistryGlobals&) = delete;

    // Null while the compositor has announced none.
    wl_seat* Seat() const { return seat_; }
    zwlr_virtual_pointer_manager_v1* PointerManager() const { return pointer_manager_; }
    bool HasOutputManager() const { return has_output_manager_; }
    const OutputWatch& Outputs() const { return outputs_; }
    // How many outputs have been announced so far. A new one's geometry
    // comes only as the answer to the requests its announcement made.
    std::uint64_t OutputsAnnounced() const { return outputs_announced_; }

private:
    static void Announced(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                          std::uint32_t version);
    static void Withdrawn(void* data, wl_registry* registry, std::uint32_t name);

    wl_registry* registry_;
    wl_seat* seat_ = nullptr;
    zwlr_virtual_pointer_manager_v1* pointer_manager_ = nullptr;
    bool has_output_manager_ = false;
    std::uint64_t outputs_announced_ = 0;
    OutputWatch outputs_;
};

}  // namespace vellumar::wlroots
