// The recorder over a desktop whose readings are begun one tick ahead, as the
// X11 desktop's are: nothing doubled, nothing lost, nothing left behind.
#include <gtest/gtest.h>

#include <vector>

#include "engine/recorder.h"
#include "platform/simulated/simulated_desktop.h"
#include "tests/engine/stepped_timer_service.h"
#include "tests/support/desktop_printing.h"

namespace vellumar::testing {
namespace {

// Each Take adds one entry to both lists, so the same index in taken and codes belongs to the same
// sample.
struct Positions final : RecordingSink {
    void Take(const RecordedSample& sample) override {
        taken.push_back({sample.point.X, sample.point.Y});
        codes.push_back(sample.point.Buttons);
    }
    void Finished(RecordingEnd) override {}
    std::vector<Pixel> taken;
    std::vector<std::int32_t> codes;
};

class BegunReadingTest : public ::testing::Test {
protected:
    BegunReadingTest() { desktop_.SetReadsBegunAhead(true); }

    SimulatedDesktop desktop_;
    SteppedTimerService timers_;
    Recorder recorder_{desktop_, timers_};
    Positions samples_;
};

// Start begins the first reading at (10, 10), so the first tick delivers that one and begins the
// next at (20, 20). The third tick follows no move and is there to collect the reading begun at
// (30, 30).
TEST_F(BegunReadingTest, EachSampleIsThePointerOneTickBeforeItIsTaken) {
    desktop_.SetPointer({10, 10});
    recorder_.Start({}, samples_);
    desktop_.SetPointer({20, 20});
    timers_.TickAll();
    desktop_.SetPointer({30, 30});
    timers_.TickAll();
    timers_.TickAll();
    recorder_.Stop();
    EXPECT_EQ(samples_.taken, (std::vector<Pixel>{{10, 10}, {20, 20}, {30, 30}}));
}

// The second tick delivers the reading begun at the first, before the click, so the press shows in
// the third sample and its release in the fourth.
TEST_F(BegunReadingTest, AClickAfterAReadingWasBegunCountsInTheNextSample) {
    recorder_.Start({}, samples_);
    timers_.TickAll();
    desktop_.Click(MouseButton::Left);
    timers_.TickAll();
    timers_.TickAll();
    timers_.TickAll();
    recorder_.Stop();
    EXPECT_EQ(samples_.codes, (std::vector<std::int32_t>{0, 0, 1, 0}));
}

// The tick leaves a reading begun that no later tick collects; had Stop kept it, ReadPointer would
// give the old position instead of (40, 50).
TEST_F(BegunReadingTest, AfterStopAReadingIsThePointerNow) {
    recorder_.Start({}, samples_);
    timers_.TickAll();
    recorder_.Stop();
    desktop_.SetPointer({40, 50});
    EXPECT_EQ(desktop_.ReadPointer().position, (Pixel{40, 50}));
}

}  // namespace
}  // namespace vellumar::testing
