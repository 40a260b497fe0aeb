/*
 * Matches reported pointer positions against a queue of injected targets; a report that matches
 * none, once another has matched, sets a flag that stays until Forget or a new run.
 */
#include "platform/wayland/gnome/take_back_watch.h"

#include <algorithm>
#include <cstdlib>

namespace vellumar::gnome {

void TakeBackWatch::Injected(Pixel target, TimePoint now) {
    if (targets_.empty() || now - last_injection_ > limits_.pause) Forget();
    last_injection_ = now;
    targets_.push_back(target);
    if (targets_.size() > limits_.kept_targets) targets_.pop_front();
}

void TakeBackWatch::Seen(std::optional<Pixel> position, TimePoint now) {
    if (!position || targets_.empty() || now - last_injection_ > limits_.pause) return;
    // The first match is the one to keep: a target the run visits twice may
    // show its earlier visit.
    const auto shown = std::find_if(targets_.begin(), targets_.end(),
                                    [&](Pixel target) { return PutThere(target, *position); });
    if (shown == targets_.end()) {
        if (confirmed_) taken_back_ = true;
        return;
    }
    confirmed_ = true;
    // The shown target itself stays, as later reports may still find the pointer there: with 10,
    // 20, 30 queued, a report of 20 leaves 20, 30.
    targets_.erase(targets_.begin(), shown);
}

void TakeBackWatch::Forget() {
    targets_.clear();
    confirmed_ = false;
    taken_back_ = false;
}

bool TakeBackWatch::PutThere(Pixel target, Pixel seen) const {
    if (Near(target, seen)) return true;
    if (monitor_.width <= 0 || monitor_.height <= 0) return false;
    // On a monitor 1920 wide, a target at x 2000 is looked for at 1919.
    const Pixel edge{std::clamp(target.x, 0, monitor_.width - 1),
                     std::clamp(target.y, 0, monitor_.height - 1)};
    return edge != target && Near(edge, seen);
}

bool TakeBackWatch::Near(Pixel a, Pixel b) const {
    // Widened first, since the difference of two 32-bit coordinates can overflow.
    return std::abs(static_cast<std::int64_t>(a.x) - b.x) <= limits_.tolerance &&
           std::abs(static_cast<std::int64_t>(a.y) - b.y) <= limits_.tolerance;
}

}  // namespace vellumar::gnome
