#pragma once

#include <vector>

#include "platform/wayland/common/layout_geometry.h"
#include "platform/wayland/kde/layout_point.h"

namespace vellumar::kde {

// KWin's edge barrier (Plasma 6.1 and later; kwinrc's [EdgeBarrier]), as the
// cursor script reads it from KWin's options: a motion from one output onto
// another, fake input's absolute ones too, leaves the pointer on the edge
// pixel of the output it was on until the motions onto the other have pushed
// it width pixels past that edge (twice that near a screen edge's action,
// half as much again while a window is dragged), 2000 within 15 pixels of a
// corner where corners hold. Earlier KWin has none: width 0, no corners.
struct EdgeBarrier {
    int width = 0;
    bool corners = false;

    friend bool operator==(const EdgeBarrier&, const EdgeBarrier&) = default;
};

// One absolute motion, sent times times in a row.
struct BarrierMotion {
    LayoutPoint to;
    int times = 1;

    friend bool operator==(const BarrierMotion&, const BarrierMotion&) = default;
};

// The motions that take the pointer from where it is onto landing, landing
// last (docs/behaviour.md, "Crossing KWin's edge barrier"): landing alone
// where the barrier does not hold it. Else, per edge crossed, the pixel of
// the pointer's output nearest landing (where KWin holds it, with what was
// pushed into the barrier forgotten), then the pixel across that edge, sent
// until the barrier, however wide KWin may make it there, lets the pointer
// onto it, a pixel on, and no further: KWin counts each motion's overshoot and
// moves the pointer by what exceeds the barrier.
std::vector<BarrierMotion> MotionsThroughBarrier(LayoutPoint from, LayoutPoint landing,
                                                 const std::vector<wayland::OutputBox>& outputs,
                                                 EdgeBarrier barrier);

}  // namespace vellumar::kde
