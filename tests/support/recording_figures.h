#pragma once

// What the recording figures of every desktop share (tests/gnome and
// tests/kde recording_figures.cpp): a hand that moves the pointer on a fixed
// schedule from outside the program's desktop, and the figures taken against
// it.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "platform/desktop.h"

namespace vellumar::figures {

using Clock = std::chrono::steady_clock;

// Moves the pointer as the person would, from outside the program's desktop.
class Hand {
public:
    virtual ~Hand() = default;
    virtual void Move(Pixel target) = 0;
    // Returns once the display server has taken the last move from the
    // hand (where Move returns earlier).
    virtual void AwaitTaken() {}
};

// The hand's n-th position: distinct, inside a 1024x768 monitor.
Pixel PathPoint(int index);

struct TimedPixel {
    Clock::time_point at;
    Pixel position;
};

double Percentile(std::vector<double> values, double share);

// Moves the hand to the next position every period from first until stop,
// noting when each move began.
std::vector<TimedPixel> MoveOnSchedule(Hand& hand, std::chrono::microseconds period,
                                       const std::atomic<bool>& stop, Clock::time_point first = Clock::now());

// Records for 3 s at the interval while the hand moves every two intervals,
// each move half an interval before a tick, and prints the samples at the
// hand's position at their tick, one move late and other, and the ticks'
// intervals.
void RecordingFidelity(Desktop& desktop, Hand& hand, int interval_ms);

// Records at the interval for 5 s, keeping nothing.
void RecordFor5s(Desktop& desktop, int interval_ms);

// Prints the delay from a move of the hand to a reading of position that
// shows it, over 200 moves, from the hand's call and from the display
// server's taking of it; source names where the reading comes from.
void MoveToReadingDelay(Desktop& desktop, Hand& hand, const std::function<std::optional<Pixel>()>& position,
                        const char* source);

// utime + stime of a process, in milliseconds.
double CpuMilliseconds(pid_t pid);

}  // namespace vellumar::figures
