// A replay's clock starts once the desktop is ready for its first sample.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/replayer.h"
#include "platform/simulated/simulated_desktop.h"
#include "tests/engine/stepped_timer_service.h"

namespace vellumar::testing {
namespace {

struct NoReports final : ReplayEvents {
    void Progress(std::uint32_t) override {}
    void Finished(ReplayEnd, const std::string&) override {}
};

PlayTable Table(std::uint32_t count) {
    PlayTable table(count);
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(count); ++i) table.Append({100 + i, 200 + i, 0});
    return table;
}

class ReplayStartTest : public ::testing::Test {
protected:
    SimulatedDesktop desktop_{1024, 768};
    SteppedTimerService timers_;
    NoReports reports_;
    // Declared after the desktop and the timers it is built on: members are constructed in
    // declaration order and destroyed in reverse, so both outlive the replayer.
    Replayer replayer_{desktop_, timers_};
};

TEST_F(ReplayStartTest, TheDesktopIsReadiedForTheStartSampleWithItsOffsetsBeforeTheClockRuns) {
    replayer_.SetOffsetX(5);
    replayer_.SetOffsetY(-7);
    replayer_.Start(Table(10), ReplayParameters{20, 3, 1, true}, reports_);
    // The second parameter, 3, is the start position: sample 3 is (103, 203), and the offsets 5
    // and -7 turn it into (108, 196).
    EXPECT_EQ(desktop_.Preparations(), (std::vector<Pixel>{{108, 196}}));
    EXPECT_TRUE(desktop_.Actions().empty()) << "readying injects nothing of the replay's own";
    EXPECT_EQ(timers_.RunningCount(), 1U);
    replayer_.Stop();
}

TEST_F(ReplayStartTest, NothingToPlayReadiesNothing) {
    replayer_.Start(Table(0), {}, reports_);
    replayer_.Stop();
    // Start position 4 is one past the last index of a four-sample table, so this start has as
    // little to play as the empty table above.
    replayer_.Start(Table(4), ReplayParameters{20, 4, 1, true}, reports_);
    replayer_.Stop();
    EXPECT_TRUE(desktop_.Preparations().empty());
}

TEST_F(ReplayStartTest, ADesktopThatCannotGetReadyStopsTheStartWithItsSentence) {
    desktop_.SetPreparationFailure("The remote desktop has not moved the pointer.");
    try {
        replayer_.Start(Table(3), {}, reports_);
        // Reached when Start returns without throwing, which is the failure this test looks for.
        FAIL() << "the replay started";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Replay could not start: The remote desktop has not moved the pointer.");
    }
    EXPECT_FALSE(replayer_.Running());
    EXPECT_EQ(timers_.RunningCount(), 0U);
    // The three samples handed to the failed start are not kept in the replayer.
    EXPECT_EQ(replayer_.Table().Count(), 0U);
}

}  // namespace
}  // namespace vellumar::testing
