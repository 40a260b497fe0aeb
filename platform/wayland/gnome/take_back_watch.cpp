#include "platform/wayland/gnome/take_back_watch.h"

#include <algorithm>
#include <cstdlib>

namespace vellumar::gnome {

namespace {

bool Near(Pixel a, Pixel b, std::int32_t tolerance) {
    return std::abs(static_cast<std::int64_t>(a.x) - b.x) <= tolerance &&
           std::abs(static_cast<std::int64_t>(a.y) - b.y) <= tolerance;
}

}  // namespace

TakeBackWatch::TakeBackWatch(Limits limits)
    : detector_({.shows =
                     [tolerance = limits.tolerance](const TakeBackDetector::Target& target, Pixel seen) {
                         return Near(target.point, seen, tolerance) ||
                                Near(target.otherwise, seen, tolerance);
                     },
                 .pause = limits.pause,
                 .judge_before_confirmed = false,
                 .kept_targets = limits.kept_targets}) {}

// A target beyond the monitor is otherwise its nearest edge pixel.
void TakeBackWatch::Injected(Pixel target, TimePoint now) {
    Pixel edge = target;
    if (monitor_.width > 0 && monitor_.height > 0) {
        edge = {std::clamp(target.x, 0, monitor_.width - 1), std::clamp(target.y, 0, monitor_.height - 1)};
    }
    detector_.Injected({target, edge}, now);
}

}  // namespace vellumar::gnome
