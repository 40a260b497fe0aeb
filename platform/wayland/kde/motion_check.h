#pragma once

#include <vector>

#include "platform/take_back_detector.h"
#include "platform/wayland/kde/layout_point.h"

namespace vellumar::kde {

// Tells from KWin's reports of the pointer's position whether something other
// than the replay moved it: the person took the mouse back
// (TakeBackDetector, with KWin's rules).
//
// KWin moves the pointer as it reads each fake input request, and the script
// reports every change of position at once, in order, so a report is judged
// from the run's first motion on, and a run lasts until Forget. KWin pushes
// the pointer a pixel back off a screen edge that has an action, so a landing
// on its output's edge is also shown by a report a pixel inwards, on either
// axis. Reports while no run is going are not judged: between replays the
// pointer is the person's.
//
// Not thread safe.
class MotionCheck {
public:
    MotionCheck();

    // A motion that lands there was sent; starts a run where none is going.
    void Sent(LayoutPoint landing, const std::vector<wayland::OutputBox>& outputs);
    void Seen(LayoutPoint position);

    bool TakenBack() const { return detector_.TakenBack(); }
    // Ends the run.
    void Forget() { detector_.Forget(); }

private:
    TakeBackDetector detector_;
};

}  // namespace vellumar::kde
