#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

namespace vellumar {

// What the window shows of the ticks follows them at the pace a person can
// take in, not at every tick: the recorder's position and buttons, numbers to
// be read, ten times a second when they change; its step count, which changes
// at every tick and tells only that the recording runs and about how far, four
// times a second; the replay's progress bar, a movement to be watched, about
// 30 times a second. Each update costs the window a repaint, carried by the
// same display server as the replay's injections (docs/behaviour.md, "The
// window shows the ticks at the pace of the eye").
//
// Threads: Due is called on one timer thread at a time; the owner hands it
// over between runs by starting and stopping the timer.
class DisplayPace {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr std::chrono::milliseconds kNumbersPeriod{100};
    static constexpr std::chrono::milliseconds kCountPeriod{250};
    static constexpr std::chrono::milliseconds kMovementPeriod{33};

    DisplayPace(std::chrono::milliseconds period, Clock clock) : period_(period), clock_(std::move(clock)) {}

    // Whether an update may go to the window now: true at the first call and
    // once a period has passed since the last true.
    bool Due() { return DueAfter(period_); }

    // The same with a longer period for this update, for what changes at
    // every tick; the pace's own period still holds between any two updates.
    bool DueAfter(std::chrono::milliseconds period) {
        const auto now = clock_();
        if (shown_once_ && now - last_ < std::max(period, period_)) return false;
        shown_once_ = true;
        last_ = now;
        return true;
    }

private:
    std::chrono::milliseconds period_;
    Clock clock_;
    std::chrono::steady_clock::time_point last_{};
    bool shown_once_ = false;
};

}  // namespace vellumar
