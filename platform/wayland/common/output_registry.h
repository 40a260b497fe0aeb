#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/wayland/common/output_watch.h"

struct wl_display;
struct wl_registry;

namespace vellumar::wayland {

// A connection's registry with every output and its logical geometry
// (xdg-output) bound as the compositor announces them; a backend derives
// from it and binds its own globals in Announced. Outputs come and go with
// the registry's events.
class OutputRegistry {
public:
    explicit OutputRegistry(wl_display* display);
    virtual ~OutputRegistry();
    OutputRegistry(const OutputRegistry&) = delete;
    OutputRegistry& operator=(const OutputRegistry&) = delete;

    bool HasOutputManager() const { return has_output_manager_; }
    const OutputWatch& Outputs() const { return outputs_; }
    // How many outputs have been announced so far: a new one's geometry
    // comes only as the answer to the requests its announcement made.
    std::uint64_t OutputsAnnounced() const { return outputs_announced_; }
    // Empty where the compositor reports its outputs' layout, else the
    // sentence saying replaying needs it.
    std::string WhyNoLayout() const;

protected:
    // Every global that is neither an output nor xdg-output's manager, as it
    // is announced (during a dispatch, never during construction).
    virtual void Announced(wl_registry* registry, std::uint32_t name, std::string_view interface,
                           std::uint32_t version) = 0;

private:
    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
    static void GlobalRemoved(void* data, wl_registry* registry, std::uint32_t name);

    wl_registry* registry_;
    bool has_output_manager_ = false;
    std::uint64_t outputs_announced_ = 0;
    OutputWatch outputs_;
};

}  // namespace vellumar::wayland
