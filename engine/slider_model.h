#pragma once

#include <functional>

namespace vellumar {

// A slider's range and position with the behaviour the engine relies on: a
// change is reported whenever the position changes, also when a new range
// forces it inside. A maximum below the minimum (or the other way round) is
// pulled up (down) to the other bound, so the range is never inverted.
// For windows whose toolkit slider lacks that rule.
class SliderModel {
public:
    using ChangeHandler = std::function<void(int position)>;

    SliderModel(int minimum, int maximum, int position);

    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }
    int Position() const { return position_; }
    int SmallChange() const { return small_change_; }

    void SetMaximum(int maximum);
    void SetMinimum(int minimum);
    void SetPosition(int position);
    void SetSmallChange(int step) { small_change_ = step; }
    // One arrow step toward the maximum (direction +1) or the minimum (-1).
    void Step(int direction);

    void SetOnChange(ChangeHandler handler) { on_change_ = std::move(handler); }

private:
    void MoveTo(int position);

    int minimum_;
    int maximum_;
    int position_;
    int small_change_ = 1;
    ChangeHandler on_change_;
};

}  // namespace vellumar
