#pragma once

#include <chrono>
#include <functional>

namespace vellumar {

// What the window shows of the ticks follows them at the pace a person can
// take in, not at every tick: the recorder's labels, numbers to be read, ten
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
    static constexpr std::chrono::milliseconds kMovementPeriod{33};

    DisplayPace(std::chrono::milliseconds period, Clock clock) : period_(period), clock_(std::move(clock)) {}

    // Whether an update may go to the window now: true at the first call and
    // once a period has passed since the last true.
    bool Due() {
        const auto now = clock_();
        if (shown_once_ && now - last_ < period_) return false;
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
