#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/wayland/common/layout_geometry.h"

struct wl_output;
struct zxdg_output_v1;
struct zxdg_output_manager_v1;

namespace vellumar::wayland {

// The logical geometry of every output the compositor announces, kept up to
// date from its events.
//
// An output's geometry counts from the first done event after it is complete
// (xdg-output 3 ends each change with wl_output.done, older versions with
// zxdg_output_v1.done; both are taken), so a change of several values is
// seen whole, never half applied.
class OutputWatch {
public:
    OutputWatch() = default;
    ~OutputWatch();
    OutputWatch(const OutputWatch&) = delete;
    OutputWatch& operator=(const OutputWatch&) = delete;

    // Outputs announced before the manager are asked for their geometry once
    // it is bound. Takes ownership of the manager.
    void SetManager(zxdg_output_manager_v1* manager);
    // Takes ownership of a wl_output bound from registry global `name`.
    void Add(std::uint32_t name, wl_output* output);
    // The registry global `name` is gone (nothing happens when it was not
    // an output).
    void Remove(std::uint32_t name);

    // Outputs whose geometry is known, in the order they were announced.
    std::vector<OutputBox> Boxes() const;

private:
    struct Output {
        std::uint32_t name = 0;
        wl_output* output = nullptr;
        zxdg_output_v1* logical = nullptr;
        OutputBox pending;
        OutputBox current;
    };

    // Takes the wl_output's done events.
    static void Listen(Output& output);
    // Asks for the logical geometry once the manager is there.
    void Watch(Output& output);
    // Makes the values the last events gave the output's geometry.
    static void TakePending(void* output);
    static void Destroy(Output& output);

    zxdg_output_manager_v1* manager_ = nullptr;
    // Owned one by one: the listeners keep each one's address.
    std::vector<std::unique_ptr<Output>> outputs_;
};

}  // namespace vellumar::wayland
