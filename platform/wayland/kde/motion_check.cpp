#include "platform/wayland/kde/motion_check.h"

#include <algorithm>

namespace vellumar::kde {

void MotionCheck::Sent(LayoutPoint landing) {
    running_ = true;
    awaited_.push_back(landing);
    if (awaited_.size() > kKept) {
        awaited_.pop_front();
    }
}

void MotionCheck::Seen(LayoutPoint position) {
    if (!running_) {
        return;
    }
    const auto shown = std::find(awaited_.begin(), awaited_.end(), position);
    if (shown == awaited_.end()) {
        taken_back_ = true;
        return;
    }
    awaited_.erase(awaited_.begin(), shown + 1);
}

void MotionCheck::Forget() {
    running_ = false;
    taken_back_ = false;
    awaited_.clear();
}

}  // namespace vellumar::kde
