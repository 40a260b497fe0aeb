#include "platform/wayland/kde/layout_point.h"

#include <algorithm>
#include <limits>

namespace vellumar::kde {

namespace {

// The last pixel of an output is begin + size - 1, so size must be at least 1: std::clamp needs
// its bounds in order.
std::int64_t ClampInto(std::int64_t value, std::int32_t begin, std::int32_t size) {
    return std::clamp<std::int64_t>(value, begin, std::int64_t{begin} + size - 1);
}

}  // namespace

std::optional<LayoutPoint> LandingPoint(Pixel target, const std::vector<wayland::OutputBox>& outputs) {
    const std::optional<wayland::OutputBox> primary = wayland::PrimaryOutput(outputs);
    if (!primary) {
        return std::nullopt;
    }
    const std::int64_t x = std::int64_t{primary->x} + target.x;
    const std::int64_t y = std::int64_t{primary->y} + target.y;
    std::optional<LayoutPoint> nearest;
    double nearest_distance = std::numeric_limits<double>::infinity();
    for (const wayland::OutputBox& output : outputs) {
        const std::int64_t on_x = ClampInto(x, output.x, output.width);
        const std::int64_t on_y = ClampInto(y, output.y, output.height);
        // In doubles: a target near the 32-bit limits is 2^33 pixels away,
        // whose square overflows 64 bits.
        const double dx = static_cast<double>(x - on_x);
        const double dy = static_cast<double>(y - on_y);
        const double distance = dx * dx + dy * dy;
        if (distance < nearest_distance) {
            nearest_distance = distance;
            nearest = LayoutPoint{static_cast<std::int32_t>(on_x), static_cast<std::int32_t>(on_y)};
        }
    }
    return nearest;
}

const wayland::OutputBox* OutputHolding(LayoutPoint point, const std::vector<wayland::OutputBox>& outputs) {
    for (const wayland::OutputBox& box : outputs) {
        if (point.x >= box.x && point.x - std::int64_t{box.x} < box.width && point.y >= box.y &&
            point.y - std::int64_t{box.y} < box.height) {
            return &box;
        }
    }
    return nullptr;
}

std::optional<Pixel> DesktopPixelOf(LayoutPoint point, const std::vector<wayland::OutputBox>& outputs) {
    const std::optional<wayland::OutputBox> primary = wayland::PrimaryOutput(outputs);
    if (!primary) {
        return std::nullopt;
    }
    return Pixel{point.x - primary->x, point.y - primary->y};
}

}  // namespace vellumar::kde
