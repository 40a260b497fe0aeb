#include "platform/wayland/common/output_watch.h"

#include <wayland-client.h>

#include <algorithm>

#include "xdg-output-unstable-v1-client-protocol.h"

namespace vellumar::wayland {

OutputWatch::~OutputWatch() {
    for (const auto& output : outputs_) {
        Destroy(*output);
    }
    if (manager_ != nullptr) {
        zxdg_output_manager_v1_destroy(manager_);
    }
}

void OutputWatch::SetManager(zxdg_output_manager_v1* manager) {
    manager_ = manager;
    for (const auto& output : outputs_) {
        Watch(*output);
    }
}

void OutputWatch::Add(std::uint32_t name, wl_output* output) {
    outputs_.push_back(std::make_unique<Output>(Output{name, output, nullptr, {}, {}}));
    Listen(*outputs_.back());
    Watch(*outputs_.back());
}

void OutputWatch::Remove(std::uint32_t name) {
    const auto found = std::find_if(outputs_.begin(), outputs_.end(),
                                    [&](const auto& output) { return output->name == name; });
    if (found != outputs_.end()) {
        Destroy(**found);
        outputs_.erase(found);
    }
}

std::vector<OutputBox> OutputWatch::Boxes() const {
    std::vector<OutputBox> boxes;
    for (const auto& output : outputs_) {
        if (output->current.width > 0 && output->current.height > 0) {
            boxes.push_back(output->current);
        }
    }
    return boxes;
}

void OutputWatch::Listen(Output& output) {
    static constexpr wl_output_listener kListener{
        .geometry = [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                       std::int32_t, const char*, const char*, std::int32_t) {},
        .mode = [](void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {},
        .done = [](void* data, wl_output*) { TakePending(data); },
        .scale = [](void*, wl_output*, std::int32_t) {},
        .name = [](void*, wl_output*, const char*) {},
        .description = [](void*, wl_output*, const char*) {},
    };
    wl_output_add_listener(output.output, &kListener, &output);
}

void OutputWatch::Watch(Output& output) {
    static constexpr zxdg_output_v1_listener kListener{
        .logical_position =
            [](void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
                auto& watched = *static_cast<Output*>(data);
                watched.pending.x = x;
                watched.pending.y = y;
            },
        .logical_size =
            [](void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
                auto& watched = *static_cast<Output*>(data);
                watched.pending.width = width;
                watched.pending.height = height;
            },
        .done = [](void* data, zxdg_output_v1*) { TakePending(data); },
        .name = [](void*, zxdg_output_v1*, const char*) {},
        .description = [](void*, zxdg_output_v1*, const char*) {},
    };
    if (output.logical == nullptr && manager_ != nullptr) {
        output.logical = zxdg_output_manager_v1_get_xdg_output(manager_, output.output);
        zxdg_output_v1_add_listener(output.logical, &kListener, &output);
    }
}

void OutputWatch::TakePending(void* data) {
    auto& output = *static_cast<Output*>(data);
    output.current = output.pending;
}

void OutputWatch::Destroy(Output& output) {
    if (output.logical != nullptr) {
        zxdg_output_v1_destroy(output.logical);
    }
    wl_output_destroy(output.output);
}

}  // namespace vellumar::wayland
