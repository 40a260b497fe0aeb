#include "platform/take_back_detector.h"

#include <algorithm>

namespace vellumar {

bool TakeBackDetector::RunEnded(TimePoint now) const {
    return targets_.empty() || (rules_.pause && now - last_injection_ > *rules_.pause);
}

void TakeBackDetector::Injected(const Target& target, TimePoint now) {
    if (RunEnded(now)) Forget();
    last_injection_ = now;
    targets_.push_back(target);
    if (targets_.size() > rules_.kept_targets) targets_.pop_front();
}

void TakeBackDetector::Seen(std::optional<Pixel> position, TimePoint now) {
    if (!position || RunEnded(now)) return;
    // The first match is the one to keep: a target the run visits twice may
    // show its earlier visit.
    auto shown = std::find_if(targets_.begin(), targets_.end(),
                              [&](const Target& target) { return target.point == *position; });
    if (shown == targets_.end()) {
        shown = std::find_if(targets_.begin(), targets_.end(),
                             [&](const Target& target) { return rules_.shows(target, *position); });
    }
    if (shown == targets_.end()) {
        if (confirmed_ || rules_.judge_before_confirmed) taken_back_ = true;
        return;
    }
    confirmed_ = true;
    targets_.erase(targets_.begin(), shown);
}

void TakeBackDetector::Forget() {
    targets_.clear();
    confirmed_ = false;
    taken_back_ = false;
}

}  // namespace vellumar
