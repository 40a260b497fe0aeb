#include "platform/wayland/kde/motion_check.h"

#include <algorithm>
#include <cstdint>

namespace vellumar::kde {

namespace {

// Where KWin's push back off an edge with an action (a pixel, its default)
// would put a landing on its output's edge: a pixel inwards on each axis
// where the landing is on the edge (docs/behaviour.md, "Taking the mouse back
// stops a replay on KDE").
LayoutPoint PushedInwards(LayoutPoint landing, const std::vector<wayland::OutputBox>& outputs) {
    for (const wayland::OutputBox& box : outputs) {
        const std::int64_t right = static_cast<std::int64_t>(box.x) + box.width - 1;
        const std::int64_t bottom = static_cast<std::int64_t>(box.y) + box.height - 1;
        if (landing.x < box.x || landing.x > right || landing.y < box.y || landing.y > bottom) continue;
        LayoutPoint pushed = landing;
        if (box.width > 1) pushed.x += landing.x == box.x ? 1 : landing.x == right ? -1 : 0;
        if (box.height > 1) pushed.y += landing.y == box.y ? 1 : landing.y == bottom ? -1 : 0;
        return pushed;
    }
    return landing;
}

}  // namespace

bool MotionCheck::Landing::Shows(LayoutPoint position) const {
    return (position.x == point.x || position.x == pushed.x) &&
           (position.y == point.y || position.y == pushed.y);
}

void MotionCheck::Sent(LayoutPoint landing, const std::vector<wayland::OutputBox>& outputs) {
    running_ = true;
    awaited_.push_back({landing, PushedInwards(landing, outputs)});
    if (awaited_.size() > kKept) {
        awaited_.pop_front();
    }
}

void MotionCheck::Seen(LayoutPoint position) {
    if (!running_) {
        return;
    }
    auto shown = std::find_if(awaited_.begin(), awaited_.end(),
                              [&](const Landing& landing) { return landing.point == position; });
    if (shown == awaited_.end()) {
        shown = std::find_if(awaited_.begin(), awaited_.end(),
                             [&](const Landing& landing) { return landing.Shows(position); });
    }
    if (shown != awaited_.end()) {
        last_shown_ = *shown;
        awaited_.erase(awaited_.begin(), shown + 1);
        return;
    }
    // KWin reports the landing, then where its push put the pointer.
    if (last_shown_ && last_shown_->Shows(position)) return;
    taken_back_ = true;
}

void MotionCheck::Forget() {
    running_ = false;
    taken_back_ = false;
    awaited_.clear();
    last_shown_.reset();
}

}  // namespace vellumar::kde
