/*
 * Pins the wording of counts, lengths, clock times and the progress line with tables of inputs and
 * exact texts. Lengths round to the nearest unit shown, while the clock rounds up, and the
 * progress line builds its time left from that clock.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "cli/progress_line.h"
#include "cli/text_format.h"
#include "trace/message_text.h"

namespace vellumar::testing {

using namespace vellumar::cli;
namespace {

TEST(TextFormat, CountsHaveThousandsSeparators) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {1234, "1,234"}, {100'000'000, "100,000,000"}};
    for (const auto& [count, text] : cases) EXPECT_EQ(WithThousandsSeparators(count), text);
    EXPECT_EQ(CountOf(1, "sample", "samples"), "1 sample");
    EXPECT_EQ(CountOf(1234, "sample", "samples"), "1,234 samples");
    EXPECT_EQ(CountOf(0, "press", "presses"), "0 presses");
}

// The unit is chosen after rounding: 59,950 ms would read 60.0 s and so becomes 1 min 0 s, while
// 59,940 stays at 59.9 s.
TEST(TextFormat, LengthsReadLikeAPersonSaysThem) {
    const std::pair<std::uint64_t, const char*> cases[] = {{0, "0 ms"},
                                                           {240, "240 ms"},
                                                           {999, "999 ms"},
                                                           {1000, "1.0 s"},
                                                           {24'680, "24.7 s"},
                                                           {59'940, "59.9 s"},
                                                           {59'950, "1 min 0 s"},
                                                           {723'400, "12 min 3 s"},
                                                           {3'599'499, "59 min 59 s"},
                                                           {3'600'000, "1 h 0 min"},
                                                           {7'500'000, "2 h 5 min"}};
    for (const auto& [milliseconds, text] : cases)
        EXPECT_EQ(FormatLength(milliseconds), text) << milliseconds;
}

// Rounding up keeps 0:00 for the true end: 1 ms still shows 0:01, and 723,001 ms counts as 724 s,
// or 12:04.
TEST(TextFormat, ClockRoundsUpToWholeSeconds) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0:00"}, {1, "0:01"}, {7000, "0:07"}, {723'001, "12:04"}, {7'200'000, "2:00:00"}};
    for (const auto& [milliseconds, text] : cases) EXPECT_EQ(FormatClock(milliseconds), text) << milliseconds;
}

TEST(ProgressText, ShowsBarSampleTotalAndTimeLeft) {
    // The values are sample, total, pass, passes and interval in ms: 100 samples of 20 ms leave 2
    // s.
    EXPECT_EQ(ProgressText({0, 100, 1, 1, 20}), "[........................]  0 / 100  0:02 left");
    EXPECT_EQ(ProgressText({50, 100, 1, 1, 20}), "[############............]  50 / 100  0:01 left");
    EXPECT_EQ(ProgressText({1234, 1234, 1, 1, 20}), "[########################]  1,234 / 1,234  0:00 left");
}

TEST(ProgressText, CountsThePassesAndTheirWrapTicks) {
    // The rest of pass 1 (60 samples) and pass 2 (one wrap tick and 100 samples).
    EXPECT_EQ(MillisecondsLeft({40, 100, 1, 2, 10}), (60 + 101) * 10U);
    // The bar has 24 cells and rounds down, 40 of 100 being 9.6 and filling 9. The 1,610 ms left
    // round up to 0:02.
    EXPECT_EQ(ProgressText({40, 100, 1, 2, 10}),
              "[#########...............]  40 / 100  pass 1 of 2  0:02 left");
    EXPECT_EQ(MillisecondsLeft({40, 100, 2, 2, 10}), 600U);
    // Zero passes means no end, so no time left can be given.
    EXPECT_EQ(ProgressText({7, 10, 3, 0, 20}), "[################........]  7 / 10  pass 3, until stopped");
}

TEST(ProgressText, AnEmptyRecordingIsAFullBar) {
    // With a total of 0 there is no fraction to compute; nothing is left to play, so the bar is
    // full.
    EXPECT_EQ(ProgressText({0, 0, 1, 1, 20}), "[########################]  0 / 0  0:00 left");
}

}  // namespace
}  // namespace vellumar::testing
