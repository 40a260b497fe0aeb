#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include "platform/wayland/kde/layout_point.h"

namespace vellumar::kde {

// Tells from KWin's reports of the pointer's position whether something other
// than the replay moved it: the person took the mouse back.
//
// KWin moves the pointer as it reads each fake input request, and the script
// reports every change of position at once, in order. So the reports of a
// replay's motions show their landing points in the order they were sent,
// less those that left the pointer where it was (no change, no report). A
// report that shows none of the landing points still awaited means another
// device moved the pointer. KWin pushes the pointer a pixel back off a screen
// edge that has an action, so a landing on its output's edge is also shown by
// a report a pixel inwards. Reports while no run is going are not judged:
// between replays the pointer is the person's.
//
// Not thread safe.
class MotionCheck {
public:
    // A motion that lands there was sent; starts a run where none is going.
    void Sent(LayoutPoint landing, const std::vector<wayland::OutputBox>& outputs);
    void Seen(LayoutPoint position);

    bool TakenBack() const { return taken_back_; }
    // Ends the run.
    void Forget();

private:
    // Landing points kept while KWin reports none (the script was stopped):
    // 20 seconds of a 5 ms replay.
    static constexpr std::size_t kKept = 4096;

    bool running_ = false;
    bool taken_back_ = false;
    struct Landing {
        LayoutPoint point;
        LayoutPoint pushed;

        bool Shows(LayoutPoint position) const;
    };

    std::deque<Landing> awaited_;
    std::optional<Landing> last_shown_;
};

}  // namespace vellumar::kde
