#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/desktop.h"

namespace vellumar::wayland {

// One output's logical geometry in the compositor's layout, as xdg-output
// reports it: position and size after scale and transform, in the units
// surfaces and the pointer use.
struct OutputBox {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    friend bool operator==(const OutputBox&, const OutputBox&) = default;
};

// The arguments of zwlr_virtual_pointer_v1.motion_absolute.
struct AbsoluteMotion {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t x_extent = 0;
    std::uint32_t y_extent = 0;

    friend bool operator==(const AbsoluteMotion&, const AbsoluteMotion&) = default;
};

// The primary output: the one whose top left is the layout's origin, else the
// first one. Nothing when there are no outputs.
std::optional<OutputBox> PrimaryOutput(const std::vector<OutputBox>& outputs);

// The absolute motion that puts the pointer on a desktop pixel (relative to
// the primary output's top left), clamped to the rectangle around all outputs.
// Nothing when there are no outputs or they span more than
// kMaxLayoutSpan pixels either way.
//
// wlroots turns the motion into layout coordinates as
//   min + span * (x / x_extent)
// in doubles, which for most spans is not exactly x again but may fall short
// by a rounding error: on a pixel where one output or window ends and the next
// begins, the pointer would then land on the first one. So the motion aims at
// 1/kSubpixels of a pixel past the pixel's top left corner. The pointer stays
// on its pixel, and since clients get positions in 1/256 pixel, rounded to
// the nearest, they see exactly the pixel.
std::optional<AbsoluteMotion> MotionToPixel(Pixel target, const std::vector<OutputBox>& outputs);

inline constexpr std::uint32_t kSubpixels = 1024;
inline constexpr std::int64_t kMaxLayoutSpan = 0xffffffffLL / kSubpixels;

}  // namespace vellumar::wayland
