#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/engine.h"
#include "platform/simulated/simulated_desktop.h"
#include "tests/engine/memory_panel.h"
#include "tests/support/working_folder.h"
#include "timer/posix/posix_timer_service.h"

namespace vellumar::testing {
namespace {

using namespace std::chrono_literals;

// The engine over the real timer thread, so the window thread (this test's
// own) and live ticks meet for real; run under ThreadSanitizer it checks that
// everything they share is handed over or atomic.
class RealtimeEngineTest : public ::testing::Test {
protected:
    RealtimeEngineTest() : working_folder_("vellumar-realtime-") {}

    void Create() {
        engine_ = std::make_unique<Engine>(panel_, desktop_, timers_);
        panel_.Attach(*engine_);
        engine_->FormCreate();
        panel_.MoveSlider(Slider::WriteInterval, 5);
        panel_.MoveSlider(Slider::ReadInterval, 5);
    }

    // Plays the window thread for a while: runs what ticks posted and moves
    // the offsets, as a person may during a replay.
    void RunWindowThreadUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int step = 0;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            panel_.RunPosted();
            panel_.MoveSlider(Slider::Offset_x, ++step % 2);
            std::this_thread::sleep_for(1ms);
        }
        panel_.RunPosted();
    }

    // The step the label shows; the window shows only some of the ticks.
    int StepsShown() const { return std::atoi(panel_.TextOf(Text::Label_step).c_str()); }

    WorkingFolder working_folder_;
    SimulatedDesktop desktop_{1024, 768};
    PosixTimerService timers_;
    MemoryPanel panel_;
    std::unique_ptr<Engine> engine_;
};

TEST_F(RealtimeEngineTest, RecordsWhileTheWindowThreadShowsTheLabels) {
    Create();
    desktop_.SetPointer({300, 200});
    engine_->StartClick();
    RunWindowThreadUntil([&] { return StepsShown() >= 5; }, 5s);
    engine_->StopClick();
    ASSERT_TRUE(panel_.Errors().empty()) << panel_.Errors().front();
    EXPECT_GE(engine_->StepCount(), 6U);
    EXPECT_EQ(engine_->Recording().At(0), (TracePoint{300, 200, 0}));
    EXPECT_EQ(panel_.TextOf(Text::Label_x), "X : 300(19199)");
}

TEST_F(RealtimeEngineTest, ReplaysToTheEndWhileOffsetsMove) {
    Create();
    desktop_.SetPointer({10, 10});
    engine_->StartClick();
    RunWindowThreadUntil([&] { return StepsShown() >= 19; }, 5s);
    engine_->StopClick();
    const std::uint32_t samples = engine_->StepCount();
    desktop_.ClearActions();

    engine_->AutoClick();
    RunWindowThreadUntil([&] { return engine_->State() == Activity::Idle; }, 10s);
    ASSERT_EQ(engine_->State(), Activity::Idle);
    EXPECT_EQ(desktop_.Actions().size(), samples + 1) << "every sample, then the release";
    EXPECT_FALSE(desktop_.ButtonDown(MouseButton::Left) || desktop_.ButtonDown(MouseButton::Right));
    EXPECT_TRUE(panel_.IsEnabled(Control::Auto));
}

TEST_F(RealtimeEngineTest, ClosingTheWindowMidReplayStopsTheTicksAndReleases) {
    Create();
    engine_->StartClick();
    RunWindowThreadUntil([&] { return StepsShown() >= 3; }, 5s);
    engine_->StopClick();
    panel_.CheckLoop(true);
    desktop_.SetButton(MouseButton::Left, true);
    engine_->AutoClick();
    std::this_thread::sleep_for(30ms);
    engine_->FormDestroy();
    const std::size_t actions = desktop_.Actions().size();
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(desktop_.Actions().size(), actions) << "no tick after the window closed";
    EXPECT_FALSE(desktop_.ButtonDown(MouseButton::Left));
}

}  // namespace
}  // namespace vellumar::testing
