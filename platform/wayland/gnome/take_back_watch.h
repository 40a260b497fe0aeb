#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "platform/desktop.h"

namespace vellumar::gnome {

// Tells from the stream's cursor reports whether the pointer went somewhere a
// replay did not put it: the person took the mouse back. GNOME lets no
// program read Esc or the buttons, so this is how a person stops a replay
// there.
//
// A run is a series of injected motions with no pause longer than limits.pause
// between them. The compositor applies the motions in order and each report
// shows the pointer as one frame found it, a frame or more later, so within a
// run the reports go through the run's targets in order, however late they
// come. A report that shows one of the targets from the last one shown on
// confirms the run up to it; once a report has confirmed the run, a report
// that shows none of them means something else moved the pointer. Before the
// first confirmation, reports may still show where the pointer was before the
// run, and are not judged.
//
// A target beyond the monitor may show as its nearest edge pixel, since the
// compositor keeps the pointer on the desktop; within limits.tolerance pixels
// counts as there. A report without a position (the pointer hidden or on
// another monitor) proves nothing. Reports outside a run are not judged:
// between replays the pointer is the person's.
//
// Not thread safe; times are given by the caller.
class TakeBackWatch {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    struct Limits {
        std::chrono::milliseconds pause{500};
        std::int32_t tolerance = 1;
        // Targets kept while no report confirms any (the pointer is off the
        // monitor): 20 seconds of a 5 ms replay.
        std::size_t kept_targets = 4096;
    };

    TakeBackWatch() = default;
    explicit TakeBackWatch(Limits limits) : limits_(limits) {}

    // The monitor the reports are in.
    void SetMonitor(ScreenSize size) { monitor_ = size; }

    void Injected(Pixel target, TimePoint now);
    void Seen(std::optional<Pixel> position, TimePoint now);

    // Whether a report of the current run showed the pointer elsewhere.
    bool TakenBack() const { return taken_back_; }
    // Ends the run: nothing is judged until the next injection starts one.
    void Forget();

private:
    bool PutThere(Pixel target, Pixel seen) const;
    bool Near(Pixel a, Pixel b) const;

    Limits limits_;
    ScreenSize monitor_;
    // The run's targets from the last one a report showed on.
    std::deque<Pixel> targets_;
    TimePoint last_injection_;
    bool confirmed_ = false;
    bool taken_back_ = false;
};

}  // namespace vellumar::gnome
