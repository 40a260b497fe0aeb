// Clicks between two ticks of a recording.
#include "engine/button_latch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/recorder.h"
#include "platform/simulated/simulated_desktop.h"
#include "tests/engine/stepped_timer_service.h"

namespace vellumar::testing {
namespace {

// One reading of a button: whether it was down at that moment, and how many presses came since the
// reading before. A click wholly between two readings is {false, 1}.
struct Reading {
    bool down;
    std::uint32_t presses;
};

struct LatchCase {
    const char* name;
    std::vector<Reading> readings;
    // The button in each sample, '1' down.
    std::string shown;

    friend void PrintTo(const LatchCase& c, std::ostream* out) { *out << c.name; }
};

class ButtonLatchTest : public ::testing::TestWithParam<LatchCase> {};

// One latch takes the whole row in order, since what it shows depends on the presses still owed
// from earlier readings.
TEST_P(ButtonLatchTest, ShowsEveryPressAndNeverMergesTwo) {
    ButtonLatch latch;
    std::string shown;
    for (const Reading& r : GetParam().readings) shown += latch.Next(r.down, r.presses) ? '1' : '0';
    EXPECT_EQ(shown, GetParam().shown);
}

// In ClickThenPressHeld two presses have come by the first reading: the first shows as 1, a 0 must
// part it from the second, then 1 lasts until the hold ends, giving 10110. In the same way three
// clicks in one interval are spread over five samples, 10101.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonLatchTest,
    ::testing::Values(
        LatchCase{"HeldAcrossTicks", {{false, 0}, {true, 1}, {true, 0}, {false, 0}}, "0110"},
        LatchCase{"HeldWithNoPressCounted", {{true, 0}, {true, 0}, {false, 0}}, "110"},
        LatchCase{"ClickBetweenTwoTicks", {{false, 0}, {false, 1}, {false, 0}}, "010"},
        LatchCase{"ThreeClicksBetweenTwoTicks",
                  {{false, 3}, {false, 0}, {false, 0}, {false, 0}, {false, 0}, {false, 0}, {false, 0}},
                  "1010100"},
        LatchCase{"ClicksInNeighbouringIntervals",
                  {{false, 1}, {false, 1}, {false, 1}, {false, 0}, {false, 0}, {false, 0}},
                  "101010"},
        LatchCase{"ClickThenPressHeld", {{true, 2}, {true, 0}, {true, 0}, {true, 0}, {false, 0}}, "10110"},
        LatchCase{"LetGoAndPressedAgainBetweenTicks", {{true, 1}, {true, 1}, {true, 0}, {false, 0}}, "1010"}),
    [](const ::testing::TestParamInfo<LatchCase>& info) { return std::string(info.param.name); });

TEST(ButtonLatchReset, ForgetsWhatWasShownAndOwed) {
    ButtonLatch latch;
    EXPECT_TRUE(latch.Next(false, 2));
    latch.Reset();
    EXPECT_FALSE(latch.Next(false, 0));
}

// Button codes run from 0 to 3, so each sample adds one digit and the string reads tick by tick.
struct Samples final : RecordingSink {
    void Take(const RecordedSample& sample) override { codes += std::to_string(sample.point.Buttons); }
    void Finished(RecordingEnd) override {}
    std::string codes;
};

// The recorder on the simulated desktop, which counts presses as a person's
// clicks between two readings.
TEST(RecorderLatch, ClicksBetweenTicksAreRecordedAsPressesOfTheirButtons) {
    SimulatedDesktop desktop;
    SteppedTimerService timers;
    Recorder recorder(desktop, timers);
    Samples samples;
    // A click before the start is not the recording's.
    desktop.Click(MouseButton::Left);
    recorder.Start({}, samples);
    timers.TickAll();
    desktop.Click(MouseButton::Left);
    timers.TickAll();
    timers.TickAll();
    // The first press of each button goes into the next sample, 1 + 2 = 3. A 0 follows, then the
    // second right press alone as 2, then 0, which is why four ticks come after these clicks.
    desktop.Click(MouseButton::Right);
    desktop.Click(MouseButton::Right);
    desktop.Click(MouseButton::Left);
    timers.TickAll();
    timers.TickAll();
    timers.TickAll();
    timers.TickAll();
    recorder.Stop();
    EXPECT_EQ(samples.codes, "0103020");
}

}  // namespace
}  // namespace vellumar::testing
