#include "platform/wayland/gnome/take_back_watch.h"

#include <algorithm>
#include <cstdlib>

namespace vellumar::gnome {

void TakeBackWatch::Injected(Pixel target, TimePoint now) {
    if (targets_.empty() || now - targets_.back().at > timing_.memory) {
        Forget();
        run_start_ = now;
    }
    targets_.push_back(Target{target, now});
    // A target stays while it was the pointer's place within the memory: until
    // the one after it is older than that.
    while (targets_.size() > 1 && targets_[1].at < now - timing_.memory) targets_.pop_front();
}

void TakeBackWatch::Seen(std::optional<Pixel> position, TimePoint now) {
    if (!position || targets_.empty()) return;
    if (now - run_start_ < timing_.settle || now - targets_.back().at > timing_.memory) return;
    const bool ours = std::any_of(targets_.begin(), targets_.end(),
                                  [&](const Target& target) { return PutThere(target, *position); });
    if (!ours) taken_back_ = true;
}

void TakeBackWatch::Forget() {
    targets_.clear();
    taken_back_ = false;
}

bool TakeBackWatch::PutThere(const Target& target, Pixel seen) const {
    if (Near(target.pixel, seen)) return true;
    if (monitor_.width <= 0 || monitor_.height <= 0) return false;
    const Pixel edge{std::clamp(target.pixel.x, 0, monitor_.width - 1), std::clamp(target.pixel.y, 0, monitor_.height - 1)};
    return edge != target.pixel && Near(edge, seen);
}

bool TakeBackWatch::Near(Pixel a, Pixel b) const {
    return std::abs(static_cast<std::int64_t>(a.x) - b.x) <= timing_.tolerance &&
           std::abs(static_cast<std::int64_t>(a.y) - b.y) <= timing_.tolerance;
}

}  // namespace vellumar::gnome
