#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/desktop.h"
#include "platform/wayland/common/layout_geometry.h"

namespace vellumar::kde {

// A point of KWin's layout, in logical pixels: where fake input's absolute
// motion puts the pointer and where KWin's scripts say it is.
struct LayoutPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const LayoutPoint&, const LayoutPoint&) = default;
};

// Where a motion to a desktop pixel (relative to the primary output's top
// left, as wayland::PrimaryOutput picks it) puts the pointer: that pixel of
// the layout where an output shows it, else the nearest pixel of the nearest
// output (the first of equally near ones). KWin itself would keep a motion
// off every output on one, but not always on the nearest pixel, so the
// backend never sends one. Nothing when there are no outputs.
std::optional<LayoutPoint> LandingPoint(Pixel target, const std::vector<wayland::OutputBox>& outputs);

// The output showing a layout point; nullptr where none does.
const wayland::OutputBox* OutputHolding(LayoutPoint point, const std::vector<wayland::OutputBox>& outputs);

// The desktop pixel of a layout point; nothing when there are no outputs.
std::optional<Pixel> DesktopPixelOf(LayoutPoint point, const std::vector<wayland::OutputBox>& outputs);

}  // namespace vellumar::kde
