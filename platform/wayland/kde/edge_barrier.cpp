#include "platform/wayland/kde/edge_barrier.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

namespace vellumar::kde {

namespace {

using wayland::OutputBox;

// As KWin 6.3 holds the pointer (PointerInputRedirection::edgeBarrier): a
// fixed barrier near an output's corners, else at most twice the width.
constexpr int kCornerBarrier = 2000;
constexpr std::int64_t kCornerReach = 15;

std::int64_t Right(const OutputBox& box) { return std::int64_t{box.x} + box.width - 1; }
std::int64_t Bottom(const OutputBox& box) { return std::int64_t{box.y} + box.height - 1; }

LayoutPoint NearestPixel(LayoutPoint point, const OutputBox& box) {
    return {static_cast<std::int32_t>(std::clamp<std::int64_t>(point.x, box.x, Right(box))),
            static_cast<std::int32_t>(std::clamp<std::int64_t>(point.y, box.y, Bottom(box)))};
}

// KWin measures to the corners of the output's rectangle, the right and
// bottom ones a pixel beyond its last.
bool NearCorner(LayoutPoint point, const OutputBox& box) {
    for (const std::int64_t x : {std::int64_t{box.x}, Right(box) + 1}) {
        for (const std::int64_t y : {std::int64_t{box.y}, Bottom(box) + 1}) {
            if (std::llabs(point.x - x) + std::llabs(point.y - y) <= kCornerReach) return true;
        }
    }
    return false;
}

int WidestHold(LayoutPoint edge, const OutputBox& box, EdgeBarrier barrier) {
    const int hold = 2 * std::max(barrier.width, 0);
    return barrier.corners && NearCorner(edge, box) ? std::max(hold, kCornerBarrier) : hold;
}

// One step from edge out of box towards landing, along one axis, onto a pixel
// another output shows: KWin counts an overshoot's length, so a diagonal
// step would not move the pointer by a whole pixel.
std::optional<LayoutPoint> PixelAcross(LayoutPoint edge, LayoutPoint landing, const OutputBox& box,
                                       const std::vector<OutputBox>& outputs) {
    const auto step = [](std::int32_t at, std::int32_t towards) -> std::optional<std::int32_t> {
        if (towards > at && at < std::numeric_limits<std::int32_t>::max()) return at + 1;
        if (towards < at && at > std::numeric_limits<std::int32_t>::min()) return at - 1;
        return std::nullopt;
    };
    std::vector<LayoutPoint> steps;
    if (landing.x < box.x || landing.x > Right(box)) {
        if (const auto x = step(edge.x, landing.x)) steps.push_back({*x, edge.y});
    }
    if (landing.y < box.y || landing.y > Bottom(box)) {
        if (const auto y = step(edge.y, landing.y)) steps.push_back({edge.x, *y});
    }
    for (const LayoutPoint across : steps) {
        if (OutputHolding(across, outputs) != nullptr) return across;
    }
    return std::nullopt;
}

}  // namespace

std::vector<BarrierMotion> MotionsThroughBarrier(LayoutPoint from, LayoutPoint landing,
                                                 const std::vector<OutputBox>& outputs, EdgeBarrier barrier) {
    std::vector<BarrierMotion> motions;
    LayoutPoint at = from;
    // Each crossing leaves the pointer on another output; none is crossed
    // twice.
    for (std::size_t crossed = 0; crossed < outputs.size(); ++crossed) {
        const OutputBox* here = OutputHolding(at, outputs);
        if (here == nullptr || OutputHolding(landing, outputs) == here) break;
        const LayoutPoint edge = NearestPixel(landing, *here);
        const int hold = WidestHold(edge, *here, barrier);
        const std::optional<LayoutPoint> across = PixelAcross(edge, landing, *here, outputs);
        // Without a barrier KWin moves the pointer straight onto landing;
        // where no pixel across is shown, as far as KWin lets it.
        if (hold == 0 || !across) break;
        motions.push_back({edge, 1});
        motions.push_back({*across, hold + 1});
        at = *across;
    }
    if (motions.empty() || motions.back().to != landing) motions.push_back({landing, 1});
    return motions;
}

}  // namespace vellumar::kde
