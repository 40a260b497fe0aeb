/*
 * Checks the figures drawn from a recording: the box around its samples, the presses and longest
 * hold of each button, and the codes that stand for no button. A table may promise more samples
 * than it has lines, and the summary must cover those too. The last test takes such a box and asks
 * which monitor can hold it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "cli/trace_summary.h"
#include "tests/cli/play_tables.h"

namespace vellumar::testing {

using namespace vellumar::cli;
namespace {

using testing::TableOf;

TEST(TraceSummary, BoxHoldsEverySample) {
    const TraceSummary summary = Summarise(TableOf({{10, 20, 0}, {-5, 300, 0}, {700, 7, 0}}));
    EXPECT_EQ(summary.samples, 3U);
    EXPECT_EQ(summary.stored_lines, 3U);
    // Left, top, right and bottom, both ends included; here the edges come from three different
    // samples.
    EXPECT_EQ(summary.box, (PixelBox{-5, 7, 700, 300}));
}

TEST(TraceSummary, EmptyRecordingHasNoBoxAndNoPresses) {
    const TraceSummary summary = Summarise(PlayTable());
    EXPECT_EQ(summary.samples, 0U);
    // A box of zeros would claim a sample at the origin, so emptiness needs a missing value.
    EXPECT_FALSE(summary.box.has_value());
    EXPECT_EQ(summary.left, ButtonFigures{});
    EXPECT_EQ(summary.right, ButtonFigures{});
}

// The figures of a button are its presses and its longest hold in samples. The unknown codes are
// given as their count, the index of the first and its value: 1, 7, 1, -1, 0 gives 2, 1, 7.
struct PressCase {
    std::vector<std::int32_t> codes;
    ButtonFigures left;
    ButtonFigures right;
    UnknownCodes unknown;
};

// GoogleTest finds this by argument lookup and names a failing case by its codes.
void PrintTo(const PressCase& c, std::ostream* out) {
    *out << "codes";
    for (const std::int32_t code : c.codes) *out << ' ' << code;
}

class Presses : public ::testing::TestWithParam<PressCase> {};

TEST_P(Presses, CountUpToDownChangesAndTheLongestRun) {
    std::vector<TracePoint> points;
    for (const std::int32_t code : GetParam().codes) points.push_back({0, 0, code});
    const TraceSummary summary = Summarise(TableOf(points));
    EXPECT_EQ(summary.left, GetParam().left);
    EXPECT_EQ(summary.right, GetParam().right);
    EXPECT_EQ(summary.unknown, GetParam().unknown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Presses,
    ::testing::Values(PressCase{{0, 0, 0}, {0, 0}, {0, 0}, {}},
                      // A press at the very first sample counts: a replay starts with both up.
                      PressCase{{1, 1, 0, 1}, {2, 2}, {0, 0}, {}},
                      // Both buttons move independently; 1 -> 3 is a right press only.
                      PressCase{{1, 3, 3, 2, 0, 2}, {1, 3}, {2, 3}, {}},
                      // A press still held at the end runs to the end.
                      PressCase{{0, 2, 2, 2}, {0, 0}, {1, 3}, {}},
                      // Codes beyond 0..3 count as no button and are reported.
                      PressCase{{1, 7, 1, -1, 0}, {2, 1}, {0, 0}, {2, 1, 7}},
                      PressCase{{3, 4, 3}, {2, 1}, {2, 1}, {1, 1, 4}}));

TEST(TraceSummary, SamplesBeyondTheStoredLinesAreAtTheOriginWithNoButton) {
    // Five samples promised, two lines held: the rest are 0,0,0.
    const TraceSummary summary = Summarise(TableOf({{100, 200, 1}, {110, 210, 1}}, 5));
    EXPECT_EQ(summary.samples, 5U);
    EXPECT_EQ(summary.stored_lines, 2U);
    // The three samples without a line pull the box to 0,0 and end the press after two samples.
    EXPECT_EQ(summary.box, (PixelBox{0, 0, 110, 210}));
    EXPECT_EQ(summary.left, (ButtonFigures{1, 2}));
}

TEST(TraceSummary, ANearlyEmptyPairPromisingAHundredMillionSamplesIsQuick) {
    const TraceSummary summary = Summarise(TableOf({{5, 5, 2}}, 100'000'000));
    EXPECT_EQ(summary.samples, 100'000'000U);
    EXPECT_EQ(summary.box, (PixelBox{0, 0, 5, 5}));
    // The 99,999,999 samples past the only line hold no button, so the press lasts one sample.
    EXPECT_EQ(summary.right, (ButtonFigures{1, 1}));
}

TEST(MonitorFit, SmallestMonitorFromTheOriginAndThePrimaryMonitorsEdges) {
    EXPECT_EQ(SmallestMonitor({0, 0, 1023, 767}), (MonitorSize{1024, 768}));
    EXPECT_EQ(SmallestMonitor({10, 10, 10, 10}), (MonitorSize{11, 11}));
    EXPECT_FALSE(SmallestMonitor({-1, 0, 10, 10}).has_value());
    EXPECT_FALSE(SmallestMonitor({0, -1, 10, 10}).has_value());
    // The size is the largest coordinate plus one, which here needs more than 32 bits.
    EXPECT_EQ(SmallestMonitor({0, 0, 2147483647, 0}), (MonitorSize{2147483648LL, 1}));

    const ScreenSize screen{1024, 768};
    EXPECT_TRUE(FitsOn({0, 0, 1023, 767}, screen));
    // On 1024 pixels the last column is 1023.
    EXPECT_FALSE(FitsOn({0, 0, 1024, 767}, screen));
    EXPECT_FALSE(FitsOn({0, 0, 1023, 768}, screen));
    EXPECT_FALSE(FitsOn({-1, 0, 100, 100}, screen));
}

}  // namespace
}  // namespace vellumar::testing
