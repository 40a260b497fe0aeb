#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/desktop.h"
#include "platform/take_back_detector.h"

namespace vellumar::gnome {

// Tells from the stream's (or the extension's) cursor reports whether the
// pointer went somewhere a replay did not put it: the person took the mouse
// back (TakeBackDetector, with GNOME's rules). GNOME lets no program read the
// buttons, and Esc only through the extension, so this is how a person stops
// a replay there.
//
// Each report shows the pointer as one frame found it, a frame or more
// later, so a run is a series of motions with no pause longer than
// limits.pause between them, and before its first confirmation reports may
// still show where the pointer was before it, and are not judged. A target
// beyond the monitor may show as its nearest edge pixel, since the
// compositor keeps the pointer on the desktop; within limits.tolerance pixels
// counts as there.
//
// Not thread safe; times are given by the caller.
class TakeBackWatch {
public:
    using TimePoint = TakeBackDetector::TimePoint;

    struct Limits {
        std::chrono::milliseconds pause{500};
        std::int32_t tolerance = 1;
        std::size_t kept_targets = 4096;
    };

    TakeBackWatch() : TakeBackWatch(Limits{}) {}
    explicit TakeBackWatch(Limits limits);

    // The monitor the reports are in.
    void SetMonitor(ScreenSize size) { monitor_ = size; }

    void Injected(Pixel target, TimePoint now);
    void Seen(std::optional<Pixel> position, TimePoint now) { detector_.Seen(position, now); }

    // Whether a report of the current run showed the pointer elsewhere.
    bool TakenBack() const { return detector_.TakenBack(); }
    // Ends the run: nothing is judged until the next injection starts one.
    void Forget() { detector_.Forget(); }

private:
    ScreenSize monitor_;
    TakeBackDetector detector_;
};

}  // namespace vellumar::gnome
