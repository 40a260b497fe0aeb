#include "platform/wayland/kde/motion_check.h"

#include <cstdint>

namespace vellumar::kde {

namespace {

// Where KWin's push back off an edge with an action (a pixel, its default)
// would put a landing on its output's edge: a pixel inwards on each axis
// where the landing is on the edge (docs/behaviour.md, "Taking the mouse back
// stops a replay on KDE").
LayoutPoint PushedInwards(LayoutPoint landing, const std::vector<wayland::OutputBox>& outputs) {
    const wayland::OutputBox* box = OutputHolding(landing, outputs);
    if (box == nullptr) return landing;
    const std::int64_t right = static_cast<std::int64_t>(box->x) + box->width - 1;
    const std::int64_t bottom = static_cast<std::int64_t>(box->y) + box->height - 1;
    LayoutPoint pushed = landing;
    if (box->width > 1) pushed.x += landing.x == box->x ? 1 : landing.x == right ? -1 : 0;
    if (box->height > 1) pushed.y += landing.y == box->y ? 1 : landing.y == bottom ? -1 : 0;
    return pushed;
}

Pixel PixelOf(LayoutPoint point) { return {point.x, point.y}; }

}  // namespace

MotionCheck::MotionCheck()
    : detector_({.shows =
                     [](const TakeBackDetector::Target& target, Pixel seen) {
                         return (seen.x == target.point.x || seen.x == target.otherwise.x) &&
                                (seen.y == target.point.y || seen.y == target.otherwise.y);
                     },
                 .pause = std::nullopt,
                 .judge_before_confirmed = true}) {}

void MotionCheck::Sent(LayoutPoint landing, const std::vector<wayland::OutputBox>& outputs) {
    detector_.Injected({PixelOf(landing), PixelOf(PushedInwards(landing, outputs))},
                       std::chrono::steady_clock::now());
}

void MotionCheck::Seen(LayoutPoint position) {
    detector_.Seen(PixelOf(position), std::chrono::steady_clock::now());
}

}  // namespace vellumar::kde
