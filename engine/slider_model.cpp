/*
 * Keeps a position inside a range: the setters and Step all end in MoveTo, which clamps, stores
 * and reports only a real change.
 */
#include "engine/slider_model.h"

#include <algorithm>

namespace vellumar {

// Clamps against the members, already ordered, so both bounds must stay declared before position_.
SliderModel::SliderModel(int minimum, int maximum, int position)
    : minimum_(minimum),
      maximum_(std::max(minimum, maximum)),
      position_(std::clamp(position, minimum_, maximum_)) {}

void SliderModel::SetMaximum(int maximum) {
    maximum_ = std::max(maximum, minimum_);
    MoveTo(position_);
}

void SliderModel::SetMinimum(int minimum) {
    minimum_ = std::min(minimum, maximum_);
    MoveTo(position_);
}

void SliderModel::SetPosition(int position) { MoveTo(position); }

void SliderModel::Step(int direction) {
    // Summed in 64 bits and clamped before narrowing, so a step up from 2147483647 stays there.
    const long long target =
        static_cast<long long>(position_) + static_cast<long long>(direction) * small_change_;
    MoveTo(static_cast<int>(std::clamp<long long>(target, minimum_, maximum_)));
}

void SliderModel::MoveTo(int position) {
    const int clamped = std::clamp(position, minimum_, maximum_);
    if (clamped == position_) return;
    position_ = clamped;
    if (on_change_) on_change_(position_);
}

}  // namespace vellumar
