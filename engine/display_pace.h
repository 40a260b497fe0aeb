#pragma once

#include <chrono>
#include <functional>

namespace vellumar {

// What the window shows of the ticks (the recorder's labels, the replay's
// progress) follows them at the pace a person can see, about 30 times a
// second, not at every tick: each update costs the window a repaint, carried
// by the same display server as the replay's injections (docs/behaviour.md,
// "The window shows the ticks at 30 Hz").
//
// Threads: Due is called on one timer thread at a time; the owner hands it
// over between runs by starting and stopping the timer.
class DisplayPace {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr std::chrono::milliseconds kPeriod{33};

    explicit DisplayPace(Clock clock) : clock_(std::move(clock)) {}

    // Whether an update may go to the window now: true at the first call and
    // once a period has passed since the last true.
    bool Due() {
        const auto now = clock_();
        if (shown_once_ && now - last_ < kPeriod) return false;
        shown_once_ = true;
        last_ = now;
        return true;
    }

private:
    Clock clock_;
    std::chrono::steady_clock::time_point last_{};
    bool shown_once_ = false;
};

}  // namespace vellumar
