// Where the KDE backend aims its motions, how it takes the pointer through
// KWin's edge barrier, and how it tells a hand on the mouse
// from its own motions, without a display.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/wayland/kde/edge_barrier.h"
#include "platform/wayland/kde/layout_point.h"
#include "platform/wayland/kde/motion_check.h"

namespace vellumar::testing {

using namespace vellumar::kde;
namespace {

using wayland::OutputBox;

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// One row: target counts from the primary output and lands is in layout coordinates. The two agree
// in each row here because every primary below sits at the layout's origin.
struct LandingCase {
    const char* what;
    std::vector<OutputBox> outputs;
    Pixel target;
    LayoutPoint lands;
};

TEST(KdeLandingPoint, LandsOnThePixelOrTheNearestOutputsNearestPixel) {
    // Two outputs side by side, the second lower: an L-shaped layout whose
    // corner gap lies below the first.
    const std::vector<OutputBox> side_by_side{{0, 0, 1024, 768}, {1024, 0, 1024, 768}};
    // The first output covers rows 0 to 767 and the second rows 300 to 899 of columns 1024 to
    // 1823, so the last pixel of a box is its origin plus its size minus one.
    const std::vector<OutputBox> stepped{{0, 0, 1024, 768}, {1024, 300, 800, 600}};
    // The primary output is the one at the origin, even when announced second.
    const std::vector<OutputBox> primary_second{{-800, 0, 800, 600}, {0, 0, 1024, 768}};
    // In the corner gap, 1200,100 is 177 pixels from the first output's 1023,100 but 200 from the
    // second's 1200,300, so it lands on the first. Clamping x and y to the bounds of the whole
    // layout would leave it in the gap, on no output. The last two rows use the ends of the 32-bit
    // range, where a difference such as kMin - 1023 no longer fits in 32 bits.
    const std::vector<LandingCase> cases{
        {"inside the first", side_by_side, {5, 6}, {5, 6}},
        {"last column of the first", side_by_side, {1023, 10}, {1023, 10}},
        {"first column of the second", side_by_side, {1024, 10}, {1024, 10}},
        {"beyond the right edge", side_by_side, {5000, 20}, {2047, 20}},
        {"above and left", side_by_side, {-3, -4}, {0, 0}},
        {"below the first, beside the second", stepped, {500, 850}, {500, 767}},
        {"below both, nearer the second", stepped, {1500, 950}, {1500, 899}},
        {"in the corner gap above the second", stepped, {1200, 100}, {1023, 100}},
        {"left of a primary announced second", primary_second, {-10, 5}, {-10, 5}},
        {"far left of both", primary_second, {-5000, 700}, {-800, 599}},
        {"the extremes", side_by_side, {kMax, kMin}, {2047, 0}},
        {"the other extremes", side_by_side, {kMin, kMax}, {0, 767}},
    };
    for (const LandingCase& c : cases) {
        EXPECT_EQ(LandingPoint(c.target, c.outputs), c.lands) << c.what;
    }
    // With no outputs there is no pixel to aim at, so the answer is empty rather than a made-up
    // origin.
    EXPECT_EQ(LandingPoint({1, 1}, {}), std::nullopt);
}

TEST(KdeLandingPoint, DesktopPixelsCountFromThePrimaryOutput) {
    const std::vector<OutputBox> primary_second{{-800, 0, 800, 600}, {0, 0, 1024, 768}};
    // Counting from the first box in the list would give 790,5 here; the box at the origin wins
    // although it comes second.
    EXPECT_EQ(DesktopPixelOf({-10, 5}, primary_second), (Pixel{-10, 5}));
    const std::vector<OutputBox> none_at_origin{{100, 50, 800, 600}, {900, 50, 800, 600}};
    // No box is at the origin, so the one at 100,50 stands in for the primary: 950 - 100 is 850
    // and 60 - 50 is 10.
    EXPECT_EQ(DesktopPixelOf({950, 60}, none_at_origin), (Pixel{850, 10}));
    // The reverse trip must pick the same primary, or a position read back would not match the
    // pixel that was asked for.
    EXPECT_EQ(LandingPoint({850, 10}, none_at_origin), (LayoutPoint{950, 60}));
    EXPECT_EQ(DesktopPixelOf({1, 1}, {}), std::nullopt);
}

struct BarrierCase {
    const char* what;
    std::vector<OutputBox> outputs;
    EdgeBarrier barrier;
    LayoutPoint from;
    LayoutPoint landing;
    std::vector<BarrierMotion> motions;
};

TEST(KdeEdgeBarrier, CrossesEachEdgeOnItsPixelsPushedPastTheWidestBarrier) {
    const std::vector<OutputBox> side_by_side{{0, 0, 1024, 768}, {1024, 0, 1024, 768}};
    const std::vector<OutputBox> three{{0, 0, 1024, 768}, {1024, 0, 1024, 768}, {2048, 0, 1024, 768}};
    const std::vector<OutputBox> stepped{{0, 0, 1024, 768}, {1024, 300, 800, 600}};
    const std::vector<OutputBox> stacked{{0, 0, 1024, 768}, {0, 768, 1024, 768}};
    const std::vector<OutputBox> touching_corners{{0, 0, 100, 100}, {100, 100, 100, 100}};
    const EdgeBarrier plasma{100, true};
    // Twice the width (near a screen edge's action), and one more.
    constexpr int kPast = 201;
    // The corners' barrier, and one more.
    constexpr int kPastCorner = 2001;
    const std::vector<BarrierCase> cases{
        {"within one output", side_by_side, plasma, {10, 10}, {500, 500}, {{{500, 500}, 1}}},
        {"to the right",
         side_by_side,
         plasma,
         {900, 400},
         {1100, 496},
         {{{1023, 496}, 1}, {{1024, 496}, kPast}, {{1100, 496}, 1}}},
        {"onto the first column across",
         side_by_side,
         plasma,
         {1023, 513},
         {1024, 496},
         {{{1023, 496}, 1}, {{1024, 496}, kPast}}},
        {"to the left",
         side_by_side,
         plasma,
         {1100, 300},
         {900, 300},
         {{{1024, 300}, 1}, {{1023, 300}, kPast}, {{900, 300}, 1}}},
        {"near a corner",
         side_by_side,
         plasma,
         {900, 5},
         {1100, 3},
         {{{1023, 3}, 1}, {{1024, 3}, kPastCorner}, {{1100, 3}, 1}}},
        {"16 pixels from a corner",
         side_by_side,
         plasma,
         {900, 400},
         {1100, 15},
         {{{1023, 15}, 1}, {{1024, 15}, kPast}, {{1100, 15}, 1}}},
        {"no barrier (KWin before 6.1)", side_by_side, {}, {900, 400}, {1100, 496}, {{{1100, 496}, 1}}},
        {"corners only, away from them",
         side_by_side,
         {0, true},
         {900, 400},
         {1100, 496},
         {{{1100, 496}, 1}}},
        {"corners only, near one",
         side_by_side,
         {0, true},
         {900, 760},
         {1100, 767},
         {{{1023, 767}, 1}, {{1024, 767}, kPastCorner}, {{1100, 767}, 1}}},
        {"the pointer on no output", side_by_side, plasma, {5000, 5000}, {1100, 496}, {{{1100, 496}, 1}}},
        {"past a middle output",
         three,
         plasma,
         {500, 100},
         {2500, 100},
         {{{1023, 100}, 1}, {{1024, 100}, kPast}, {{2047, 100}, 1}, {{2048, 100}, kPast}, {{2500, 100}, 1}}},
        {"down onto a lower output beside",
         stepped,
         plasma,
         {500, 100},
         {1500, 850},
         {{{1023, 767}, 1}, {{1024, 767}, kPastCorner}, {{1500, 850}, 1}}},
        {"down onto an output below",
         stacked,
         plasma,
         {500, 500},
         {600, 900},
         {{{600, 767}, 1}, {{600, 768}, kPast}, {{600, 900}, 1}}},
        {"outputs touching at a corner only",
         touching_corners,
         plasma,
         {50, 50},
         {150, 150},
         {{{150, 150}, 1}}},
    };
    for (const BarrierCase& c : cases) {
        EXPECT_EQ(MotionsThroughBarrier(c.from, c.landing, c.outputs, c.barrier), c.motions) << c.what;
    }
}

const std::vector<wayland::OutputBox> kOneOutput{{0, 0, 1024, 768}};

// All of sent goes in before any of seen, so each row plays reports that arrive after the motions
// have been issued.
struct CheckCase {
    const char* what;
    std::vector<LayoutPoint> sent;
    std::vector<LayoutPoint> seen;
    bool taken_back;
};

// Reports are matched to motions in order, and a match passes over the motions before it. After
// 2,2 was seen, 1,1 can no longer be explained and counts as a hand. A push is accepted only one
// pixel inwards from an edge the motion landed on: 0,300 may show as 1,300, while 0,299 slides
// along the edge and -1,300 leaves the output.
TEST(KdeMotionCheck, OnlyAPositionNoMotionPutThereIsAHand) {
    const std::vector<CheckCase> cases{
        {"every motion reported", {{1, 1}, {2, 2}, {3, 3}}, {{1, 1}, {2, 2}, {3, 3}}, false},
        {"reports lag the motions", {{1, 1}, {2, 2}, {3, 3}}, {{1, 1}}, false},
        {"a motion that moved nothing is not reported", {{1, 1}, {1, 1}, {3, 3}}, {{1, 1}, {3, 3}}, false},
        {"reports skip motions", {{1, 1}, {2, 2}, {3, 3}}, {{3, 3}}, false},
        {"a position between two motions", {{1, 1}, {2, 2}}, {{1, 1}, {9, 9}}, true},
        {"a position after all motions were shown", {{1, 1}}, {{1, 1}, {2, 1}}, true},
        {"an earlier motion shown again after a later one", {{1, 1}, {2, 2}}, {{2, 2}, {1, 1}}, true},
        {"no motions: reports are the person's", {}, {{5, 5}, {6, 6}}, false},
        {"KWin pushes the pointer a pixel back off a corner",
         {{0, 0}, {5, 5}},
         {{0, 0}, {1, 1}, {5, 5}},
         false},
        {"only the push reported", {{0, 0}, {5, 5}}, {{1, 1}, {5, 5}}, false},
        {"pushed off the bottom right corner", {{1023, 767}}, {{1023, 767}, {1022, 766}}, false},
        {"pushed off the left edge", {{0, 300}}, {{0, 300}, {1, 300}}, false},
        {"two pixels off a corner is a hand", {{0, 0}, {5, 5}}, {{0, 0}, {2, 2}}, true},
        {"a pixel off a landing inside the output is a hand", {{300, 300}}, {{300, 300}, {301, 300}}, true},
        {"pushed outwards is a hand", {{0, 300}}, {{0, 300}, {0, 299}, {-1, 300}}, true},
    };
    for (const CheckCase& c : cases) {
        // The check remembers motions and its verdict, so each row needs a fresh one.
        MotionCheck check;
        // The outputs go in with each motion because they decide whether its landing lies on an
        // edge, and so whether a push is allowed for it.
        for (const LayoutPoint point : c.sent) check.Sent(point, kOneOutput);
        for (const LayoutPoint point : c.seen) check.Seen(point);
        // The verdict is read once, after the last report, so a row tells whether the sequence
        // holds a hand but not which report gave it away.
        EXPECT_EQ(check.TakenBack(), c.taken_back) << c.what;
    }
}

TEST(KdeMotionCheck, ACrossingsPixelsAreTheReplaysOwnAHandsLandingIsNot) {
    const std::vector<OutputBox> side_by_side{{0, 0, 1024, 768}, {1024, 0, 1024, 768}};
    const std::vector<BarrierMotion> crossing =
        MotionsThroughBarrier({900, 400}, {1100, 496}, side_by_side, {100, true});
    const std::vector<CheckCase> cases{
        {"every pixel of the crossing reported", {}, {{1023, 496}, {1024, 496}, {1100, 496}}, false},
        {"the landing alone", {}, {{1100, 496}}, false},
        {"held at the edge", {}, {{1023, 496}}, false},
        {"a hand's move onto the other output, shortened by the barrier",
         {},
         {{1023, 496}, {1400, 100}},
         true},
        {"a hand's move held at the edge elsewhere", {}, {{1023, 100}}, true},
    };
    for (const CheckCase& c : cases) {
        MotionCheck check;
        for (const BarrierMotion& motion : crossing) check.Sent(motion.to, side_by_side);
        for (const LayoutPoint point : c.seen) check.Seen(point);
        EXPECT_EQ(check.TakenBack(), c.taken_back) << c.what;
    }
}

TEST(KdeMotionCheck, ForgettingEndsTheRun) {
    MotionCheck check;
    check.Sent({1, 1}, kOneOutput);
    check.Seen({7, 7});
    // Without a verdict to clear, the expectations after Forget would prove nothing, so the test
    // stops here if there is none.
    ASSERT_TRUE(check.TakenBack());
    check.Forget();
    EXPECT_FALSE(check.TakenBack());
    // Forget drops the sent motions as well as the verdict; with none to compare against, 8,8 is
    // treated like the reports in the row without motions.
    check.Seen({8, 8});
    EXPECT_FALSE(check.TakenBack()) << "a report after the run's end was judged";
    // The next motion starts a new run, which must not inherit anything from 7,7 or 8,8.
    check.Sent({2, 2}, kOneOutput);
    check.Seen({2, 2});
    EXPECT_FALSE(check.TakenBack());
}

}  // namespace
}  // namespace vellumar::testing
