#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>

#include "platform/desktop.h"

namespace vellumar {

// Tells from a compositor's reports of where the pointer is whether
// something other than a replay moved it: the person took the mouse back,
// which stops a replay where Esc cannot be read (stops_when_taken_back).
//
// A run is a series of injected motions: from the first after Forget, until
// Forget, or where the rules set a pause, until no motion came for that long.
// The compositor applies the motions in order, so within a run the reports go
// through the run's targets in order, however late they come and whether or
// not each one is reported. A report that shows one of the targets from the
// last one shown on confirms the run up to it (a report exactly on a target
// is taken before one the rules let show it otherwise); a report that shows
// none of them means something else moved the pointer, once the run is
// confirmed, or at once where the compositor reports every change as it
// makes it. A report without a position proves nothing. Reports outside a
// run are not judged: between replays the pointer is the person's.
//
// Not thread safe; times are given by the caller.
class TakeBackDetector {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // A motion's target as the compositor may show it: where it puts the
    // pointer, and where else a report of it may show it (the nearest edge
    // pixel, a pixel pushed off an edge), or the same point.
    struct Target {
        Pixel point;
        Pixel otherwise;
    };

    struct Rules {
        // Whether a report at seen shows the target, besides exactly on its
        // point.
        std::function<bool(const Target& target, Pixel seen)> shows;
        // A run ends after this long without a motion; nothing: only Forget
        // ends it.
        std::optional<std::chrono::milliseconds> pause;
        // Reports before the first that shows a target are judged too (the
        // compositor reports every change at once); else they may still show
        // where the pointer was before the run.
        bool judge_before_confirmed = false;
        // Targets kept while no report confirms any (the pointer is off the
        // monitor, the reports stopped): 20 seconds of a 5 ms replay.
        std::size_t kept_targets = 4096;
    };

    explicit TakeBackDetector(Rules rules) : rules_(std::move(rules)) {}

    void Injected(const Target& target, TimePoint now);
    void Seen(std::optional<Pixel> position, TimePoint now);

    // Whether a report of the current run showed the pointer elsewhere.
    bool TakenBack() const { return taken_back_; }
    // Ends the run: nothing is judged until the next injection starts one.
    void Forget();

private:
    bool RunEnded(TimePoint now) const;

    Rules rules_;
    // The run's targets from the last one a report showed on.
    std::deque<Target> targets_;
    TimePoint last_injection_;
    bool confirmed_ = false;
    bool taken_back_ = false;
};

}  // namespace vellumar
