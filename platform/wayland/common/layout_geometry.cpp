#include "platform/wayland/common/layout_geometry.h"

#include <algorithm>

namespace vellumar::wayland {

namespace {

struct Span {
    std::int64_t begin = 0;
    std::int64_t end = 0;
};

// The extent wlroots maps an absolute motion onto: from the smallest to the
// largest coordinate of any output.
Span LayoutSpan(const std::vector<OutputBox>& outputs, std::int32_t OutputBox::*position,
                std::int32_t OutputBox::*size) {
    Span span{outputs.front().*position, std::int64_t{outputs.front().*position} + outputs.front().*size};
    for (const OutputBox& output : outputs) {
        span.begin = std::min<std::int64_t>(span.begin, output.*position);
        span.end = std::max(span.end, std::int64_t{output.*position} + output.*size);
    }
    return span;
}

std::uint32_t AimWithin(Span span, std::int64_t layout_coordinate) {
    const std::int64_t pixel = std::clamp(layout_coordinate, span.begin, span.end - 1) - span.begin;
    return static_cast<std::uint32_t>(pixel * kSubpixels + 1);
}

}  // namespace

std::optional<OutputBox> PrimaryOutput(const std::vector<OutputBox>& outputs) {
    if (outputs.empty()) {
        return std::nullopt;
    }
    const auto at_origin =
        std::find_if(outputs.begin(), outputs.end(), [](const OutputBox& o) { return o.x == 0 && o.y == 0; });
    return at_origin != outputs.end() ? *at_origin : outputs.front();
}

std::optional<AbsoluteMotion> MotionToPixel(Pixel target, const std::vector<OutputBox>& outputs) {
    const std::optional<OutputBox> primary = PrimaryOutput(outputs);
    if (!primary) {
        return std::nullopt;
    }
    const Span across = LayoutSpan(outputs, &OutputBox::x, &OutputBox::width);
    const Span down = LayoutSpan(outputs, &OutputBox::y, &OutputBox::height);
    const std::int64_t width = across.end - across.begin;
    const std::int64_t height = down.end - down.begin;
    if (width <= 0 || height <= 0 || width > kMaxLayoutSpan || height > kMaxLayoutSpan) {
        return std::nullopt;
    }
    return AbsoluteMotion{AimWithin(across, std::int64_t{primary->x} + target.x),
                          AimWithin(down, std::int64_t{primary->y} + target.y),
                          static_cast<std::uint32_t>(width * kSubpixels),
                          static_cast<std::uint32_t>(height * kSubpixels)};
}

}  // namespace vellumar::wayland
