#pragma once

#include <chrono>
#include <deque>
#include <optional>

#include "platform/desktop.h"

namespace vellumar::gnome {

// Tells from the stream's cursor reports whether the pointer went somewhere a
// replay did not put it: the person took the mouse back. GNOME lets no
// program read Esc or the buttons, so this is how a person stops a replay
// there.
//
// A run is a series of injected motions with no pause longer than memory
// between them. Within a run, a report is judged once the run is settle old:
// it must show the pointer where one of the targets of the last memory put it
// (a report comes a frame or more after the motion it shows), within
// tolerance pixels. A target off the monitor may show as its nearest edge
// pixel, since the compositor keeps the pointer on the desktop. A report
// without a position (the pointer hidden or on another monitor) proves
// nothing and is not judged. Reports outside a run are not judged either:
// between replays the pointer is the person's.
//
// Not thread safe; times are given by the caller.
class TakeBackWatch {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    struct Timing {
        std::chrono::milliseconds memory{500};
        std::chrono::milliseconds settle{100};
        std::int32_t tolerance = 1;
    };

    TakeBackWatch() = default;
    explicit TakeBackWatch(Timing timing) : timing_(timing) {}

    // The monitor the reports are in.
    void SetMonitor(ScreenSize size) { monitor_ = size; }

    void Injected(Pixel target, TimePoint now);
    void Seen(std::optional<Pixel> position, TimePoint now);

    // Whether a report of the current run showed the pointer elsewhere.
    bool TakenBack() const { return taken_back_; }
    // Ends the run: nothing is judged until the next injection starts one.
    void Forget();

private:
    struct Target {
        Pixel pixel;
        TimePoint at;
    };

    bool PutThere(const Target& target, Pixel seen) const;
    bool Near(Pixel a, Pixel b) const;

    Timing timing_;
    ScreenSize monitor_;
    std::deque<Target> targets_;
    TimePoint run_start_;
    bool taken_back_ = false;
};

}  // namespace vellumar::gnome
