/*
 * Checks the slider's number model without any window: a range, a position kept inside it, a step
 * size and a change handler. Position, range and step changes all end in a clamp, and the handler
 * hears of a change when the clamped position differs from the old one. The fixture records those
 * reports, so the tests can tell a silent call from a reported one.
 */
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <vector>

#include "engine/slider_model.h"

namespace vellumar::testing {
namespace {

// A slider on 0..100 at 50 that remembers every change it reported.
class SliderModelTest : public ::testing::Test {
protected:
    SliderModelTest() {
        // Set after the slider is built, so reported_ starts out empty and holds just what the
        // test itself causes.
        slider_.SetOnChange([this](int position) { reported_.push_back(position); });
    }

    SliderModel slider_{0, 100, 50};
    std::vector<int> reported_;
};

TEST_F(SliderModelTest, SetPositionReportsEveryChangeAndNothingElse) {
    slider_.SetPosition(60);
    slider_.SetPosition(60);
    slider_.SetPosition(0);
    EXPECT_EQ(reported_, (std::vector<int>{60, 0}));
    EXPECT_EQ(slider_.Position(), 0);
}

TEST_F(SliderModelTest, SetPositionOutsideTheRangeStopsAtItsEnd) {
    slider_.SetPosition(500);
    slider_.SetPosition(-3);
    EXPECT_EQ(reported_, (std::vector<int>{100, 0}));
    // -40 is clamped to 0, where the slider already stands, so nothing is reported.
    slider_.SetPosition(-40);
    EXPECT_EQ(reported_.size(), 2U) << "already at the minimum";
}

TEST_F(SliderModelTest, NewMaximumBelowThePositionMovesItAndReports) {
    slider_.SetMaximum(49);
    EXPECT_EQ(slider_.Maximum(), 49);
    EXPECT_EQ(slider_.Position(), 49);
    EXPECT_EQ(reported_, (std::vector<int>{49}));
}

TEST_F(SliderModelTest, NewRangeThatStillHoldsThePositionReportsNothing) {
    // The ends belong to the range: position 50 still fits a maximum of 50, and later a minimum of
    // 50.
    slider_.SetMaximum(50);
    slider_.SetMaximum(1000);
    slider_.SetMinimum(-10);
    slider_.SetMinimum(50);
    EXPECT_TRUE(reported_.empty());
    EXPECT_EQ(slider_.Minimum(), 50);
    EXPECT_EQ(slider_.Maximum(), 1000);
}

TEST_F(SliderModelTest, NewMinimumAboveThePositionMovesItAndReports) {
    slider_.SetMinimum(70);
    EXPECT_EQ(slider_.Position(), 70);
    EXPECT_EQ(reported_, (std::vector<int>{70}));
}

TEST_F(SliderModelTest, MaximumBelowTheMinimumIsPulledUpToIt) {
    // What a step count of 0 would ask for: maximum -1 on a range starting at 0.
    slider_.SetMaximum(-1);
    EXPECT_EQ(slider_.Minimum(), 0);
    EXPECT_EQ(slider_.Maximum(), 0);
    EXPECT_EQ(slider_.Position(), 0);
    EXPECT_EQ(reported_, (std::vector<int>{0}));
}

TEST_F(SliderModelTest, MinimumAboveTheMaximumIsPulledDownToIt) {
    // The minimum stops at the maximum, 100, and the position 50 is then below the range and
    // follows it.
    slider_.SetMinimum(200);
    EXPECT_EQ(slider_.Minimum(), 100);
    EXPECT_EQ(slider_.Maximum(), 100);
    EXPECT_EQ(slider_.Position(), 100);
    EXPECT_EQ(reported_, (std::vector<int>{100}));
}

TEST(SliderModelConstructionTest, RangeAndPositionAreMadeConsistent) {
    // Maximum 1 is below minimum 5 and is raised to 5; position 3 then has 5 as its one possible
    // value.
    const SliderModel inverted(5, 1, 3);
    EXPECT_EQ(inverted.Minimum(), 5);
    EXPECT_EQ(inverted.Maximum(), 5);
    EXPECT_EQ(inverted.Position(), 5);

    const SliderModel outside(0, 10, 99);
    EXPECT_EQ(outside.Position(), 10);
    EXPECT_EQ(outside.SmallChange(), 1);
}

TEST(SliderModelConstructionTest, WorksWithoutAChangeHandler) {
    SliderModel slider(0, 10, 0);
    slider.SetPosition(4);
    // Pulls the position from 4 to 2, and the step below takes it to 1.
    slider.SetMaximum(2);
    slider.Step(-1);
    EXPECT_EQ(slider.Position(), 1);
}

struct StepCase {
    int position;
    int small_change;
    int direction;
    int expected;

    friend void PrintTo(const StepCase& c, std::ostream* out) {
        *out << "at " << c.position << ", step " << c.small_change << " x " << c.direction;
    }
};

class SliderStepTest : public SliderModelTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(SliderStepTest, MovesBySmallChangeAndStopsAtTheEnds) {
    const StepCase& c = GetParam();
    slider_.SetPosition(c.position);
    // Drops the report of moving to the case's position, leaving the one from Step.
    reported_.clear();
    slider_.SetSmallChange(c.small_change);
    slider_.Step(c.direction);
    EXPECT_EQ(slider_.Position(), c.expected);
    // A step against an end it already touches is not a change and must stay silent.
    if (c.expected == c.position) {
        EXPECT_TRUE(reported_.empty());
    } else {
        EXPECT_EQ(reported_, (std::vector<int>{c.expected}));
    }
    EXPECT_EQ(slider_.SmallChange(), c.small_change) << "a step keeps its size";
}

// Steps that would pass an end stop on it: 95 + 10 gives 100, and 3 - 10 gives 0.
INSTANTIATE_TEST_SUITE_P(
    Steps, SliderStepTest,
    ::testing::Values(StepCase{50, 1, +1, 51}, StepCase{50, 1, -1, 49}, StepCase{50, 10, +1, 60},
                      StepCase{95, 10, +1, 100}, StepCase{3, 10, -1, 0}, StepCase{100, 1, +1, 100},
                      StepCase{0, 1000, -1, 0}, StepCase{1, 1000, +1, 100},
                      // Far beyond int: the sum must not overflow on the way to the clamp.
                      StepCase{99, INT_MAX, +1, 100}, StepCase{1, INT_MAX, -1, 0}));

}  // namespace
}  // namespace vellumar::testing
